// The rays the scene targets trace: a handful of camera rays and one preview
// row, each result checked against the ranges the display relies on.
#pragma once

#include <cstdint>

#include "platform/emulated_pc.h"
#include "program/program_state.h"
#include "scene/scene.h"
#include "tracer/trace.h"

namespace fuzz {

// Red 0..31, green 0..63, blue 0..31: the 5:6:5 pixel and the preview's grey
// index are formed from these without further checks.
void CheckRayColor(tracer::RayColor c);

// The most object tests one camera ray of this scene can cost: up to 16
// mirror passes on each of four levels of transparency, and at every surface
// point a shadow test per light.
std::int64_t WorstCaseTestsPerRay(const scene::Scene& s);

// Camera rays through the corners, the edge middles and the centre of the
// picture, from three cameras (one with angles outside 0..255, as the camera
// panel allows), then one row of a preview window on the VGA screen, checking
// that each of its pixels got a grey of the ramp and nothing else was drawn
// (the screen must be all colour 0 before). A scene whose rays could cost more
// than a fixed budget gets fewer rays: the target must stay fast, and a scene
// built to be slow only repeats the tests of a cheap one.
void TraceRays(program::ProgramState& state, platform::EmulatedPc& pc);

}  // namespace fuzz
