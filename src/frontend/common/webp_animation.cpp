// The animated WebP. Each frame is handed to the encoder whole, lossless,
// with the time it starts at, and encoded on a thread of its own while the
// next frame is traced; the encoder keeps only what changed from the frame
// before. The assembled file is written through the safe replacement,
// so a run that fails or is stopped leaves no partial file.
#include "frontend/common/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace frontend {
namespace {

WebPAnimEncoder* Encoder(void* p) { return static_cast<WebPAnimEncoder*>(p); }

constexpr const char* kWrongLibrary =
    ": the WebP library is not the version this program was built with";

}  // namespace

std::unique_ptr<WebpAnimation> WebpAnimation::Create(const std::filesystem::path& path, int width,
                                                     int height, int fps, std::string& error) {
  if (width > kMaxWebpSide || height > kMaxWebpSide) {
    error = path.string() + ": a WebP picture is at most " + std::to_string(kMaxWebpSide) +
            " pixels on a side";
    return nullptr;
  }
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) {
    error = path.string() + kWrongLibrary;
    return nullptr;
  }
  options.anim_params.loop_count = 0;  // for ever
  std::unique_ptr<WebpAnimation> webp(new WebpAnimation);
  if (!webp->file_.Begin(path)) {
    error = webp->file_.Name() + ": " + webp->file_.Error();
    return nullptr;
  }
  webp->encoder_ = WebPAnimEncoderNew(width, height, &options);
  if (!webp->encoder_) {
    error = path.string() + ": cannot start the WebP encoder";
    return nullptr;
  }
  webp->width_ = width;
  webp->height_ = height;
  webp->fps_ = fps;
  for (std::vector<std::uint8_t>& picture : webp->pictures_) {
    picture.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  }
  webp->thread_ = std::thread([w = webp.get()] { w->EncodeFrames(); });
  return webp;
}

WebpAnimation::~WebpAnimation() {
  StopEncoding();
  WebPAnimEncoderDelete(Encoder(encoder_));
}

int WebpAnimation::Timestamp(int index) const {
  // Rounded from the exact time, so that the frames keep the rate over a long run.
  return static_cast<int>((static_cast<long long>(index) * 1000 + fps_ / 2) / fps_);
}

void WebpAnimation::EncoderFailed(std::string& error) const {
  error = file_.Name() + ": the WebP encoder failed: " + WebPAnimEncoderGetError(Encoder(encoder_));
}

bool WebpAnimation::Encode(const std::vector<std::uint8_t>& rgb, std::string& error) {
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
    error = file_.Name() + kWrongLibrary;
    return false;
  }
  // Lossless at the lowest effort: at 640x480 it takes half as long as a
  // frame of the showcase is traced in, so the next frame's tracing hides
  // it, where the next effort up would take three times as long, for files
  // a third smaller.
  config.lossless = 1;
  config.quality = 0;
  config.method = 0;
  picture.use_argb = 1;
  picture.width = width_;
  picture.height = height_;
  const bool ok = WebPPictureImportRGB(&picture, rgb.data(), width_ * 3) != 0 &&
                  WebPAnimEncoderAdd(Encoder(encoder_), &picture, Timestamp(frames_), &config) != 0;
  WebPPictureFree(&picture);
  if (!ok) {
    EncoderFailed(error);
    return false;
  }
  ++frames_;
  return true;
}

void WebpAnimation::EncodeFrames() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return handed_ >= 0 || stopping_; });
    if (handed_ < 0) return;
    lock.unlock();
    std::string error;
    const bool ok = Encode(pictures_[handed_], error);
    lock.lock();
    if (!ok && encoderError_.empty()) encoderError_ = std::move(error);
    handed_ = -1;
    changed_.notify_all();
  }
}

bool WebpAnimation::AwaitEncoder() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return handed_ < 0; });
  if (encoderError_.empty()) return true;
  error_ = encoderError_;
  return false;
}

void WebpAnimation::StopEncoding() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool WebpAnimation::WriteFrame(int, const RowSource& rows, const RowProgress& progress) {
  // While this frame is traced, the one before is encoded.
  FetchPicture(height_, static_cast<std::size_t>(width_) * 3, rows, pictures_[filling_], progress);
  if (!AwaitEncoder()) return false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    handed_ = filling_;
  }
  changed_.notify_all();
  filling_ = 1 - filling_;
  return true;
}

bool WebpAnimation::Finish() {
  if (!AwaitEncoder()) return false;
  StopEncoding();
  WebPData data;
  WebPDataInit(&data);
  // The end of the last frame, then the whole file.
  if (WebPAnimEncoderAdd(Encoder(encoder_), nullptr, Timestamp(frames_), nullptr) == 0 ||
      WebPAnimEncoderAssemble(Encoder(encoder_), &data) == 0) {
    EncoderFailed(error_);
    WebPDataClear(&data);
    return false;
  }
  const bool ok = file_.Write(std::span(data.bytes, data.size)) && file_.Commit();
  WebPDataClear(&data);
  if (!ok) error_ = file_.Name() + ": " + file_.Error();
  return ok;
}

}  // namespace frontend
