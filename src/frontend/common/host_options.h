// The host options that come before the program's own command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scene/scene.h"

namespace frontend {

struct HostOptions {
  bool headless = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> dir;  // the DOS current directory
  std::optional<int> threads;
  // The camera start-up begins with, in place of the origin looking along +z.
  std::optional<scene::Camera> camera;
  // Check the scene files named by the remaining arguments, and end.
  bool check = false;
  // Render the scene into this PNG, without the emulated screen, and end.
  std::optional<std::filesystem::path> exportFile;
  int exportWidth = 640;
  int exportHeight = 480;
  int samples = 1;  // samples x samples rays per pixel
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

// `args` without the program name. Options are read up to the first argument
// that is not one (or up to "--"); everything after it is the command tail.
HostOptionsParse ParseHostOptions(const std::vector<std::string>& args);

// The text of --help.
std::string HostUsage();

}  // namespace frontend
