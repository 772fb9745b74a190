// The host options that come before the program's own command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct HostOptions {
  bool headless = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> dir;  // the DOS current directory
  std::optional<int> threads;
  bool help = false;
  bool version = false;
  // The remaining arguments joined with single blanks: the DOS command tail.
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
