// The window library, loaded when a window is opened instead of linked into
// the program: a headless run never needs it, and loading it (with the X11,
// Wayland and sound libraries it brings) cost every run a few milliseconds
// before the program even started.
#pragma once

#include <SDL.h>

#include <string>

namespace frontend {

// The functions of the library the window uses.
// clang-format off
#define RETRORAY_SDL_FUNCTIONS(X)                                                   \
  X(Init) X(Quit) X(GetError) X(SetHint) X(CreateWindow) X(DestroyWindow)           \
  X(GetWindowSize) X(SetWindowMinimumSize) X(CreateRenderer) X(DestroyRenderer)     \
  X(GetRendererOutputSize) X(SetRenderDrawColor) X(RenderClear) X(RenderCopy)       \
  X(RenderPresent) X(CreateTexture) X(DestroyTexture) X(UpdateTexture) X(PollEvent) \
  X(GetMouseState) X(ShowCursor) X(StartTextInput) X(SetRenderTarget)             \
  X(GetCurrentVideoDriver)
// clang-format on

struct SdlLibrary {
#define RETRORAY_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  RETRORAY_SDL_FUNCTIONS(RETRORAY_SDL_POINTER)
#undef RETRORAY_SDL_POINTER
};

// The library, loaded on the first call and kept for the rest of the run;
// nullptr, with `error` saying why, when it is not installed or lacks one of
// the functions.
const SdlLibrary* LoadSdl(std::string& error);

}  // namespace frontend
