// The camera model shared by the full render and the preview: screen
// coordinates u (-1 left .. +1 right) and v (+h/w top .. -h/w bottom) on an
// image plane at distance 1, turned by the camera's two angles.
#pragma once

#include "scene/scene.h"
#include "tables/tables.h"
#include "tracer/trace.h"
#include "tracer/vec3.h"

namespace display {

// The sines and cosines of the camera angles, looked up once per picture.
struct CameraBasis {
  float cX = 1, sX = 0, cY = 1, sY = 0;
};

CameraBasis LookUpCameraBasis(const tables::LookupTables& tables, const scene::Camera& camera);

// A camera whose angles may lie between the tables' steps: a frame of an
// animation. The angles are binary angles of any finite value.
struct CameraPose {
  float Xcam = 0, Ycam = 0, Zcam = 0;
  double Xang = 0, Yang = 0;
};

// The basis of a pose. At a whole angle it is the tables' entry, so a pose
// with whole angles gives the pictures of the camera with those angles bit
// for bit; between the steps it is the tables' own formula, the program's
// correctly rounded sine and cosine of (2 a) pi / 256 rounded to float.
CameraBasis CameraBasisOf(const tables::LookupTables& tables, const CameraPose& pose);

// The position of a pose with its angles dropped (the camera rays' origin).
inline scene::Camera CameraAt(const CameraPose& pose) {
  return scene::Camera{pose.Xcam, pose.Ycam, pose.Zcam, 0, 0};
}

// The angles (Xang, Yang) that turn the centre ray towards the direction
// (dx, dy, dz), in binary angles: Yang from -128 to 128, Xang from -64 to 64.
// A direction without length keeps `xang` and `yang`; a vertical one keeps
// `yang`.
struct CameraAngles {
  double Xang = 0, Yang = 0;
};
CameraAngles AnglesTowards(double dx, double dy, double dz, CameraAngles keep);

// The direction of the ray through (u, v): (u, v, 1) turned about the x axis by
// Xang, then about the y axis by Yang. Not normalised (the tracer does that).
tracer::Vec3 CameraRayDirection(const CameraBasis& basis, float u, float v);

// The colour seen through (u, v): a camera ray from the camera position, depth 0.
tracer::RayColor TraceCameraRay(const tracer::TraceInputs& in, const scene::Camera& camera,
                                const CameraBasis& basis, float u, float v);
// The same ray's colour before the tracer's rounding to 5:6:5.
tracer::Rgb TraceCameraRayUnrounded(const tracer::TraceInputs& in, const scene::Camera& camera,
                                    const CameraBasis& basis, float u, float v);

// The rays through (us[i], vs[i]) for i below count (up to
// tracer::kMaxPacket), traced as a packet: colors[i] is what TraceCameraRay
// (or TraceCameraRayUnrounded) gives for us[i], vs[i], bit for bit.
void TraceCameraRays(const tracer::TraceInputs& in, const scene::Camera& camera,
                     const CameraBasis& basis, const float* us, const float* vs, int count,
                     tracer::RayColor* colors);
void TraceCameraRaysUnrounded(const tracer::TraceInputs& in, const scene::Camera& camera,
                              const CameraBasis& basis, const float* us, const float* vs, int count,
                              tracer::Rgb* colors);

}  // namespace display
