// The animated WebP. Each frame is handed to the encoder whole, lossless,
// with the time it starts at; the encoder keeps only what changed from the
// frame before. The assembled file is written through the safe replacement,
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
  webp->picture_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  return webp;
}

WebpAnimation::~WebpAnimation() { WebPAnimEncoderDelete(Encoder(encoder_)); }

int WebpAnimation::Timestamp(int index) const {
  // Rounded from the exact time, so that the frames keep the rate over a long run.
  return static_cast<int>((static_cast<long long>(index) * 1000 + fps_ / 2) / fps_);
}

void WebpAnimation::EncoderFailed() {
  error_ =
      file_.Name() + ": the WebP encoder failed: " + WebPAnimEncoderGetError(Encoder(encoder_));
}

bool WebpAnimation::WriteFrame(int, const RowSource& rows, const RowProgress& progress) {
  FetchPicture(height_, static_cast<std::size_t>(width_) * 3, rows, picture_, progress);
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
    error_ = file_.Name() + kWrongLibrary;
    return false;
  }
  // Lossless at the lowest effort. The encoder runs on this thread between
  // frames, while the cores wait: at 640x480 it takes half as long as a
  // frame of the showcase is traced in, where the next effort up would take
  // three times as long, for files a third smaller.
  config.lossless = 1;
  config.quality = 0;
  config.method = 0;
  config.thread_level = 1;
  picture.use_argb = 1;
  picture.width = width_;
  picture.height = height_;
  const bool ok = WebPPictureImportRGB(&picture, picture_.data(), width_ * 3) != 0 &&
                  WebPAnimEncoderAdd(Encoder(encoder_), &picture, Timestamp(frames_), &config) != 0;
  WebPPictureFree(&picture);
  if (!ok) {
    EncoderFailed();
    return false;
  }
  ++frames_;
  return true;
}

bool WebpAnimation::Finish() {
  WebPData data;
  WebPDataInit(&data);
  // The end of the last frame, then the whole file.
  if (WebPAnimEncoderAdd(Encoder(encoder_), nullptr, Timestamp(frames_), nullptr) == 0 ||
      WebPAnimEncoderAssemble(Encoder(encoder_), &data) == 0) {
    EncoderFailed();
    WebPDataClear(&data);
    return false;
  }
  const bool ok = file_.Write(std::span(data.bytes, data.size)) && file_.Commit();
  WebPDataClear(&data);
  if (!ok) error_ = file_.Name() + ": " + file_.Error();
  return ok;
}

}  // namespace frontend
