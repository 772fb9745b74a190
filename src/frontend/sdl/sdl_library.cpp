// Loading the window library by its run-time name and looking up its functions.
#include "frontend/sdl/sdl_library.h"

#include <dlfcn.h>

namespace frontend {
namespace {

// The name the library is installed under for programs linked against it.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

}  // namespace

const SdlLibrary* LoadSdl(std::string& error) {
  static SdlLibrary library;
  static bool loaded = false;
  if (loaded) return &library;
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load the window library (") + (why ? why : kLibraryName) + ")";
    return nullptr;
  }
  SdlLibrary found;
  bool complete = true;
#define RETRORAY_SDL_LOOKUP(name)                                                   \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, "SDL_" #name)); \
  if (!found.name) {                                                                \
    error = std::string("the window library has no SDL_") + #name;                  \
    complete = false;                                                               \
  }
  RETRORAY_SDL_FUNCTIONS(RETRORAY_SDL_LOOKUP)
#undef RETRORAY_SDL_LOOKUP
  // A library without one of the functions is of no use; it stays loaded,
  // as a loaded library is for the rest of the run anyway.
  if (!complete) return nullptr;
  library = found;
  loaded = true;
  return &library;
}

}  // namespace frontend
