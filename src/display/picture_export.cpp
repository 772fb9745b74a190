// The exported picture. Each pixel's ray is the one the progressive render
// gives it: the render traces pixel (x, y) in the first pass whose grid holds
// it (block size 32 for x and y on the 32-pixel grid, else the largest power of
// two dividing both), at the u and v that pass reaches by adding its own step
// along the row and down the columns. Those additions round differently from
// pass to pass, so only this rule gives the render's picture bit for bit. The
// sub-pixel rays of a pixel are spread evenly around its ray, a 1/N of a pixel
// step apart; their colours are widened to 8 bits as a screenshot widens them
// and averaged. A deeper picture takes the colour of each ray before the
// tracer rounds it to 5:6:5, averages those and rounds the mean once, to 8 or
// 16 bits a channel, so gradients keep their smoothness.
#include "display/picture_export.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

#include "display/ordered_work.h"
#include "display/render.h"
#include "platform/rgb_expansion.h"
#include "platform/thread_clock.h"
#include "scene/rounding.h"
#include "tracer/wide_color.h"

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
                         const scene::Camera& camera, int width, int height, int samples, int depth)
    : lightBuffer_(in.scene),
      cameraBuffer_(in.scene, {camera.Xcam, camera.Ycam, camera.Zcam}),
      in_{in.scene, in.tables, in.bumpMap, in.tally, &lightBuffer_, &cameraBuffer_, in.lanes},
      camera_(camera),
      basis_(LookUpCameraBasis(tables, camera)),
      width_(std::clamp(width, kMinPictureSide, kMaxPictureSide)),
      height_(std::clamp(height, kMinPictureSide, kMaxPictureSide)),
      samples_(std::clamp(samples, 1, kMaxSamples)),
      depth_(std::find(std::begin(kPictureDepths), std::end(kPictureDepths), depth) ==
                     std::end(kPictureDepths)
                 ? 16
                 : depth) {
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

void PictureRows::MoveCamera(const CameraPose& pose) {
  camera_ = CameraAt(pose);
  basis_ = CameraBasisOf(in_.tables, pose);
  cameraBuffer_ = tracer::CameraBuffer(in_.scene, {pose.Xcam, pose.Ycam, pose.Zcam});
}

float PictureRows::U(int x, int y) const {
  const int p = PassOf(x, y);
  return columnU_[static_cast<std::size_t>(p)][static_cast<std::size_t>(x / kPassBlockSizes[p])];
}

float PictureRows::V(int x, int y) const {
  const int p = PassOf(x, y);
  return rowV_[static_cast<std::size_t>(p)][static_cast<std::size_t>(y / kPassBlockSizes[p])];
}

std::size_t PictureRows::RowBytes() const {
  return static_cast<std::size_t>(width_) * (depth_ == 48 ? 6 : 3);
}

std::vector<double> PictureRows::WorkShares() const {
  // A grid of about 64 x 48 pixels whatever the size, each traced as one
  // packet of rays made as its row makes them (its samples, and the next
  // pixel's when they do not fill one): some tens of milliseconds. Each
  // sampled row's time stands for the rows down to the next. Rays counted
  // would not do: a ray that meets glass or a texture costs several times
  // one that meets nothing, however many rays each spawns.
  const int stepX = std::max(1, width_ / 64);
  const int stepY = std::max(1, height_ / 48);
  const int lanes = static_cast<int>(in_.lanes);
  const auto tracePacket = [&](int x, int y) {
    float us[tracer::kMaxPacket], vs[tracer::kMaxPacket];
    int count = 0;
    for (int px = x; px < width_ && count < lanes; ++px) {
      for (std::size_t i = 0; i < offsetV_.size() * offsetU_.size() && count < lanes; ++i) {
        us[count] = U(px, y) + offsetU_[i % offsetU_.size()];
        vs[count] = V(px, y) + offsetV_[i / offsetU_.size()];
        ++count;
      }
    }
    if (depth_ == 16) {
      tracer::RayColor colors[tracer::kMaxPacket];
      TraceCameraRays(in_, camera_, basis_, us, vs, count, colors);
    } else {
      tracer::Rgb colors[tracer::kMaxPacket];
      TraceCameraRaysUnrounded(in_, camera_, basis_, us, vs, count, colors);
    }
  };
  const std::size_t sampled = static_cast<std::size_t>((height_ + stepY - 1) / stepY);
  std::vector<double> seconds(sampled, std::numeric_limits<double>::infinity());
  // What reading the clock costs, taken off each row's time: a row of sky
  // takes not much more, and the whole rows it stands for nothing like it.
  double clockCost = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 16; ++i) {
    const double start = platform::ThreadSeconds();
    clockCost = std::min(clockCost, platform::ThreadSeconds() - start);
  }
  // Each row the faster of two passes over the grid: the first pays for
  // cold caches that a whole row would have warmed, and the machine's other
  // work slows any stretch of either, rarely the same row in both.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < sampled; ++k) {
      const int y = static_cast<int>(k) * stepY;
      const double start = platform::ThreadSeconds();
      for (int x = 0; x < width_; x += stepX) tracePacket(x, y);
      const double taken = platform::ThreadSeconds() - start - clockCost;
      seconds[k] = std::min(seconds[k], std::max(0.0, taken));
    }
  }
  std::vector<double> shares(static_cast<std::size_t>(height_));
  double total = 0;
  for (int y = 0; y < height_; ++y) {
    total += seconds[static_cast<std::size_t>(y / stepY)];
    shares[static_cast<std::size_t>(y)] = total;
  }
  // Left to us: a clock too coarse to see any of it makes every row the same.
  for (std::size_t y = 0; y < shares.size(); ++y) {
    shares[y] = total > 0 ? shares[y] / total
                          : static_cast<double>(y + 1) / static_cast<double>(shares.size());
  }
  return shares;
}

void PictureRows::Row(int y, std::span<std::uint8_t> rgb) const {
  if (depth_ == 16) {
    ScreenRow(y, rgb);
  } else {
    DeepRow(y, rgb);
  }
}

template <typename Color, typename Trace, typename Add, typename Finish>
void PictureRows::RowSamples(int y, Trace trace, Add add, Finish finish) const {
  const int lanes = static_cast<int>(in_.lanes);
  float us[tracer::kMaxPacket] = {}, vs[tracer::kMaxPacket] = {};
  int xs[tracer::kMaxPacket];
  int count = 0;
  int current = 0;  // the pixel whose samples are being added
  const auto flush = [&] {
    Color colors[tracer::kMaxPacket];
    trace(in_, camera_, basis_, us, vs, count, colors);
    for (int i = 0; i < count; ++i) {
      if (xs[i] != current) {
        finish(current);
        current = xs[i];
      }
      add(colors[i]);
    }
    count = 0;
  };
  for (int x = 0; x < width_; ++x) {
    const float u = U(x, y);
    const float v = V(x, y);
    for (const float dv : offsetV_) {
      for (const float du : offsetU_) {
        us[count] = u + du;
        vs[count] = v + dv;
        xs[count] = x;
        if (++count == lanes) flush();
      }
    }
  }
  if (count > 0) flush();
  finish(current);
}

void PictureRows::ScreenRow(int y, std::span<std::uint8_t> rgb) const {
  const int rays = samples_ * samples_;
  int red = 0, green = 0, blue = 0;
  RowSamples<tracer::RayColor>(
      y, TraceCameraRays,
      [&](const tracer::RayColor& c) {
        red += platform::Expand5(static_cast<unsigned>(c.red));
        green += platform::Expand6(static_cast<unsigned>(c.green));
        blue += platform::Expand5(static_cast<unsigned>(c.blue));
      },
      [&](int x) {
        // The mean, rounded to the nearest level with halves upwards.
        std::uint8_t* out = &rgb[static_cast<std::size_t>(x) * 3];
        out[0] = static_cast<std::uint8_t>((red + rays / 2) / rays);
        out[1] = static_cast<std::uint8_t>((green + rays / 2) / rays);
        out[2] = static_cast<std::uint8_t>((blue + rays / 2) / rays);
        red = green = blue = 0;
      });
}

void PictureRows::DeepRow(int y, std::span<std::uint8_t> rgb) const {
  const double rays = samples_ * samples_;
  const double top = depth_ == 48 ? 65535 : 255;
  double sum[3] = {0, 0, 0};
  RowSamples<tracer::Rgb>(
      y, TraceCameraRaysUnrounded,
      [&](const tracer::Rgb& unrounded) {
        const tracer::WideColor c = tracer::ToWideColor(unrounded);
        sum[0] += c.red;
        sum[1] += c.green;
        sum[2] += c.blue;
      },
      [&](int x) {
        // Each channel lies in 0..1, so the rounded mean lies in 0..top.
        for (int k = 0; k < 3; ++k) {
          const auto level = static_cast<unsigned>(scene::NearestWhole(sum[k] / rays * top));
          if (depth_ == 48) {
            std::uint8_t* out =
                &rgb[static_cast<std::size_t>(x) * 6 + static_cast<std::size_t>(k) * 2];
            out[0] = static_cast<std::uint8_t>(level >> 8);
            out[1] = static_cast<std::uint8_t>(level & 0xff);
          } else {
            rgb[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(level);
          }
          sum[k] = 0;
        }
      });
}

void RenderPictureRows(const PictureRows& picture, int threads,
                       const std::function<bool(int y, std::span<const std::uint8_t> rgb)>& sink) {
  const std::size_t rowBytes = picture.RowBytes();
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
