// The picture of the scene at any size and with several rays per pixel,
// traced straight into RGB rows without the screen. At 640x480 with one ray
// per pixel and 16 bits a pixel it is the full render's picture pixel for
// pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "display/camera.h"
#include "display/display_state.h"
#include "scene/scene.h"
#include "tracer/camera_buffer.h"
#include "tracer/light_buffer.h"
#include "tracer/trace.h"

namespace display {

class PictureRows {
 public:
  // `samples` x `samples` rays per pixel. Width and height lie in
  // kMinPictureSide..kMaxPictureSide, samples in 1..kMaxSamples, and `depth`
  // is one of kPictureDepths: 16 (the screen's colours), 24 or 48.
  PictureRows(const tracer::TraceInputs& in, const tables::LookupTables& tables,
              const scene::Camera& camera, int width, int height, int samples, int depth = 16);
  // The inputs point at this object's own buffers: it stays where it is made.
  PictureRows(const PictureRows&) = delete;
  PictureRows& operator=(const PictureRows&) = delete;

  // Another camera for the same scene and picture (an animation's next
  // frame): the light buffer and the rays' screen coordinates stay, the
  // camera buffer is built for the new position. Not while rows are traced.
  void MoveCamera(const CameraPose& pose);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes of one row: width * 3, or width * 6 at 48 bits a pixel.
  std::size_t RowBytes() const;
  // For each row y, the share of the whole picture's work done once rows 0
  // to y are, from the time a sparse grid of its pixels takes to trace (a
  // row of sky is quick, one of mirrors and glass slow), so that the time
  // left can be told from the rows done. Some tens of milliseconds on one
  // thread; not exact, it varies from run to run.
  std::vector<double> WorkShares() const;
  // Row y as bytes of red, green, blue: 8 bits a channel, or 16 (high byte
  // first) at 48 bits a pixel. May run on many threads at once.
  void Row(int y, std::span<std::uint8_t> rgb) const;

 private:
  void ScreenRow(int y, std::span<std::uint8_t> rgb) const;
  void DeepRow(int y, std::span<std::uint8_t> rgb) const;
  // Every sample ray of row y, pixel by pixel and within a pixel row by row
  // of its samples, traced in packets by `trace` (TraceCameraRays or its
  // unrounded form); add(colour) hears each sample's colour in that order,
  // finish(x) once pixel x has had all of its samples.
  template <typename Color, typename Trace, typename Add, typename Finish>
  void RowSamples(int y, Trace trace, Add add, Finish finish) const;
  // The screen coordinates of the ray of pixel (x, y).
  float U(int x, int y) const;
  float V(int x, int y) const;

  const tracer::LightBuffer lightBuffer_;  // of in's scene, for in_
  tracer::CameraBuffer cameraBuffer_;      // of in's scene and the camera
  const tracer::TraceInputs in_;
  scene::Camera camera_;
  CameraBasis basis_;
  int width_, height_, samples_, depth_;
  // Per pass (block sizes 32, 16, ... 1), u of every block column and v of
  // every block row, reached by the pass's own additions.
  std::vector<std::vector<float>> columnU_, rowV_;
  // Sub-pixel offsets, in steps of u and v, of the sample rays.
  std::vector<float> offsetU_, offsetV_;
};

// Computes every row of `picture` on `threads` threads and hands them to
// `sink` in order, on the calling thread; stops early when the sink returns false.
void RenderPictureRows(const PictureRows& picture, int threads,
                       const std::function<bool(int y, std::span<const std::uint8_t> rgb)>& sink);

}  // namespace display
