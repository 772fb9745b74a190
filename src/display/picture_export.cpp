// The exported picture. Each pixel's ray is the one the progressive render
// gives it: the render traces pixel (x, y) in the first pass whose grid holds
// it (block size 32 for x and y on the 32-pixel grid, else the largest power of
// two dividing both), at the u and v that pass reaches by adding its own step
// along the row and down the columns. Those additions round differently from
// pass to pass, so only this rule gives the render's picture bit for bit. The
// sub-pixel rays of a pixel are spread evenly around its ray, a 1/N of a pixel
// step apart; their colours are widened to 8 bits as a screenshot widens them
// and averaged.
#include "display/picture_export.h"

#include <algorithm>
#include <memory>

#include "display/ordered_work.h"
#include "display/render.h"
#include "platform/rgb_expansion.h"

namespace display {
namespace {

// The index into kPassBlockSizes of the pass that traces pixel (x, y).
int PassOf(int x, int y) {
  const unsigned both = static_cast<unsigned>(x | y);
  for (int p = 0; p < 5; ++p) {
    if (both % static_cast<unsigned>(kPassBlockSizes[p]) == 0) return p;
  }
  return 5;
}

// Buffers of at most this many bytes hold the rows in flight, so that a
// picture of any size streams through a bounded amount of memory.
constexpr std::size_t kBandBytes = std::size_t{32} << 20;

}  // namespace

PictureRows::PictureRows(const tracer::TraceInputs& in, const tables::LookupTables& tables,
                         const scene::Camera& camera, int width, int height, int samples)
    : lightBuffer_(in.scene),
      cameraBuffer_(in.scene, {camera.Xcam, camera.Ycam, camera.Zcam}),
      in_{in.scene, in.tables, in.bumpMap, in.tally, &lightBuffer_, &cameraBuffer_},
      camera_(camera),
      basis_(LookUpCameraBasis(tables, camera)),
      width_(std::clamp(width, kMinPictureSide, kMaxPictureSide)),
      height_(std::clamp(height, kMinPictureSide, kMaxPictureSide)),
      samples_(std::clamp(samples, 1, kMaxSamples)) {
  const ScreenSize size{static_cast<std::int16_t>(width_), static_cast<std::int16_t>(height_),
                        static_cast<std::int16_t>(width_ - 1),
                        static_cast<std::int16_t>(height_ - 1)};
  for (const int b : kPassBlockSizes) {
    AppendPassCoordinates(PassStepsFor(size, b), (width_ - 1) / b + 1, (height_ - 1) / b + 1,
                          columnU_.emplace_back(), rowV_.emplace_back());
  }
  // Sample i of N sits (2i + 1 - N) / 2N of a pixel from the pixel's ray, so
  // one sample is the ray itself and N samples cover the pixel evenly.
  const PassSteps pixel = PassStepsFor(size, 1);
  for (int i = 0; i < samples_; ++i) {
    const float offset =
        static_cast<float>(2 * i + 1 - samples_) / static_cast<float>(2 * samples_);
    offsetU_.push_back(offset * pixel.du);
    offsetV_.push_back(offset * pixel.dv);
  }
}

float PictureRows::U(int x, int y) const {
  const int p = PassOf(x, y);
  return columnU_[static_cast<std::size_t>(p)][static_cast<std::size_t>(x / kPassBlockSizes[p])];
}

float PictureRows::V(int x, int y) const {
  const int p = PassOf(x, y);
  return rowV_[static_cast<std::size_t>(p)][static_cast<std::size_t>(y / kPassBlockSizes[p])];
}

void PictureRows::Row(int y, std::span<std::uint8_t> rgb) const {
  const int rays = samples_ * samples_;
  for (int x = 0; x < width_; ++x) {
    const float u = U(x, y);
    const float v = V(x, y);
    int red = 0, green = 0, blue = 0;
    for (const float dv : offsetV_) {
      for (const float du : offsetU_) {
        const tracer::RayColor c = TraceCameraRay(in_, camera_, basis_, u + du, v + dv);
        red += platform::Expand5(static_cast<unsigned>(c.red));
        green += platform::Expand6(static_cast<unsigned>(c.green));
        blue += platform::Expand5(static_cast<unsigned>(c.blue));
      }
    }
    // The mean, rounded to the nearest level with halves upwards.
    std::uint8_t* out = &rgb[static_cast<std::size_t>(x) * 3];
    out[0] = static_cast<std::uint8_t>((red + rays / 2) / rays);
    out[1] = static_cast<std::uint8_t>((green + rays / 2) / rays);
    out[2] = static_cast<std::uint8_t>((blue + rays / 2) / rays);
  }
}

void RenderPictureRows(const PictureRows& picture, int threads,
                       const std::function<bool(int y, std::span<const std::uint8_t> rgb)>& sink) {
  const std::size_t rowBytes = static_cast<std::size_t>(picture.Width()) * 3;
  const int bandRows = static_cast<int>(std::clamp<std::size_t>(
      kBandBytes / rowBytes, 1, static_cast<std::size_t>(picture.Height())));
  std::vector<std::uint8_t> band(rowBytes * static_cast<std::size_t>(bandRows));
  std::unique_ptr<OrderedWork> work;  // declared last: its helpers stop before the band goes
  if (threads > 1) work = std::make_unique<OrderedWork>(threads);
  for (int first = 0; first < picture.Height(); first += bandRows) {
    const int rows = std::min(bandRows, picture.Height() - first);
    const auto rowOf = [&](int r) {
      return std::span<std::uint8_t>(band).subspan(static_cast<std::size_t>(r) * rowBytes,
                                                   rowBytes);
    };
    if (work) {
      work->Begin(rows, 1, [&](int begin, int end) {
        for (int r = begin; r < end; ++r) picture.Row(first + r, rowOf(r));
      });
    }
    for (int r = 0; r < rows; ++r) {
      if (work) {
        work->WaitFor(r);
      } else {
        picture.Row(first + r, rowOf(r));
      }
      if (!sink(first + r, rowOf(r))) return;  // the pool's destructor drops the rest
    }
    if (work) work->End();
  }
}

}  // namespace display
