// The host options, read wherever they stand on the command line, and the
// program's own command line left after them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/common/host_camera.h"

namespace frontend {

// The picture sizes --size and --samples take: the export's own limits
// (main.cpp checks that the two agree; the front ends see no program layer).
constexpr int kMinPictureSide = 2;
constexpr int kMaxPictureSide = 16384;
constexpr int kMaxSamples = 16;
// The bits a pixel --depth takes.
constexpr int kPictureDepths[] = {16, 24, 48};
// An animation's frames are numbered from 0 up to at most this.
constexpr int kMaxFrameNumber = 999999;

struct HostOptions {
  bool headless = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> dir;  // the DOS current directory
  std::optional<int> threads;
  // The camera start-up begins with, in place of the origin looking along +z.
  std::optional<HostCamera> camera;
  // Check the scene files named by the remaining arguments, and end.
  bool check = false;
  // Render the scene into this PNG, without the emulated screen, and end.
  std::optional<std::filesystem::path> exportFile;
  int exportWidth = 640;
  int exportHeight = 480;
  int samples = 1;  // samples x samples rays per pixel
  int depth = 16;   // bits a pixel of the export: 16, 24 or 48
  // An animation, exported as frames, a WebP or a video: the camera's
  // keyframes, or a turntable of this many frames.
  std::optional<std::filesystem::path> path;
  std::optional<int> turntable;
  // The point the camera looks at: the turntable's centre, or the still's.
  std::optional<std::array<double, 3>> lookAt;
  std::optional<int> fps;  // frames a second of an animated WebP or a video
  // Only these frames of the animation, first and last.
  std::optional<std::array<int, 2>> frames;
  // No scene warnings and no progress line.
  bool quiet = false;
  bool help = false;
  bool version = false;
  // The remaining arguments, as given, and joined with single blanks: the
  // DOS command tail.
  std::vector<std::string> arguments;
  std::string commandTail;
};

struct HostOptionsParse {
  std::optional<HostOptions> options;
  std::string error;
};

// The word of `candidates` nearest to `word` when it looks like a slip of it,
// else empty (the scene checker's ClosestWord, handed in from above).
using ClosestWordFinder = std::string_view (*)(std::string_view word,
                                               std::span<const std::string_view> candidates);

// `args` without the program name. Host options are taken wherever they
// stand, up to a "--"; every other argument, and everything after the "--",
// is the program's own command line, in its order. An unknown option is
// refused with the one `closest` finds named.
HostOptionsParse ParseHostOptions(const std::vector<std::string>& args,
                                  ClosestWordFinder closest = nullptr);

// The text of --help.
std::string HostUsage();

}  // namespace frontend
