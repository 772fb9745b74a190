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

// The direction of the ray through (u, v): (u, v, 1) turned about the x axis by
// Xang, then about the y axis by Yang. Not normalised (the tracer does that).
tracer::Vec3 CameraRayDirection(const CameraBasis& basis, float u, float v);

// The colour seen through (u, v): a camera ray from the camera position, depth 0.
tracer::RayColor TraceCameraRay(const tracer::TraceInputs& in, const scene::Camera& camera,
                                const CameraBasis& basis, float u, float v);
// The same ray's colour before the tracer's rounding to 5:6:5.
tracer::Rgb TraceCameraRayUnrounded(const tracer::TraceInputs& in, const scene::Camera& camera,
                                    const CameraBasis& basis, float u, float v);

}  // namespace display
