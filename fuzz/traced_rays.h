// The rays the scene targets trace: a handful of camera rays and one preview
// row, each result checked against the ranges the display relies on.
#pragma once

#include "platform/emulated_pc.h"
#include "shell/program_state.h"
#include "tracer/trace.h"

namespace fuzz {

// Red 0..31, green 0..63, blue 0..31: the 5:6:5 pixel and the preview's grey
// index are formed from these without further checks.
void CheckRayColor(tracer::RayColor c);

// Camera rays through the corners, the edge middles and the centre of the
// picture, from three cameras (one with angles outside 0..255, as the camera
// panel allows).
void TraceCameraRays(shell::ProgramState& state);

// One row of a preview window on the VGA screen; checks that
// every pixel of it got a grey of the ramp and nothing else was touched. The
// screen must be all colour 0 before.
void TracePreviewRow(shell::ProgramState& state, platform::EmulatedPc& pc);

}  // namespace fuzz
