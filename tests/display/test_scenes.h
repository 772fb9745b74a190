// Small scenes for the renderer tests, put into SceneText and built as the
// program builds them before a render.
#pragma once

#include <initializer_list>
#include <string_view>

#include "program/program_state.h"
#include "scene/scene_reader.h"

namespace display_test {

// A lit wall across the whole view with a shiny sphere before it: every ray
// hits something, so no pixel of a finished render is black.
inline constexpr std::string_view kWallAndSphere[] = {"plane",
                                                      "normal 0 0 -1",
                                                      "d -50",
                                                      "color 20 40 20",
                                                      "end",
                                                      "sphere",
                                                      "position 5 -3 25",
                                                      "radius 6",
                                                      "color 31 20 5",
                                                      "reflectivity 0.3",
                                                      "specularity 20 0.5",
                                                      "end",
                                                      "light",
                                                      "position -10 10 0",
                                                      "color 40 80 40",
                                                      "end"};

// A transparent sphere, a mirror box and a floor under two lights.
inline constexpr std::string_view kGlassAndMirror[] = {"plane",
                                                       "normal 0 1 0",
                                                       "d -4",
                                                       "color 25 50 30",
                                                       "end",
                                                       "sphere",
                                                       "position -3 0 14",
                                                       "radius 3",
                                                       "color 10 60 31",
                                                       "opacity 0.4",
                                                       "end",
                                                       "box",
                                                       "p1 2 -4 12",
                                                       "p2 7 2 18",
                                                       "color 31 10 10",
                                                       "reflectivity 0.6",
                                                       "end",
                                                       "light",
                                                       "position 0 20 -5",
                                                       "color 32 64 32",
                                                       "end",
                                                       "light",
                                                       "position 10 5 0",
                                                       "color 20 20 40",
                                                       "end"};

// Puts one of the scene arrays above into the state and builds it, so that a following render has
// objects and lights to trace. N is deduced from the array reference, so a scene can gain or lose
// lines without a count to keep in step; a pointer or a vector does not match this parameter. Call
// it before the render: a state that never had a scene put in renders black.
template <std::size_t N>
void UseScene(program::ProgramState& state, const std::string_view (&lines)[N]) {
  state.sceneText.Clear();
  // Lines are numbered from 0 in array order, which keeps each property between its object's
  // opening word and its end. SetLine is given an int, hence the cast from the size_t index.
  for (std::size_t i = 0; i < N; ++i) state.sceneText.SetLine(static_cast<int>(i), lines[i]);
  // Comes last because it reads the finished text: changing sceneText afterwards calls for another
  // build before state.scene can follow it.
  scene::BuildScene(state.sceneText, state.scene, state.machine.files);
}

}  // namespace display_test
