// Running the program or the tool as a child process, as a user would from a
// shell but without one: the arguments reach it as they stand.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ProcessOptions {
  // stderr goes with stdout into `output`, in the order written; false keeps
  // it apart, in `errors`.
  bool mergeErrors = true;
  // DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are left out of the child's
  // environment, so that a run needs --headless or fails without a window;
  // true passes on those the test itself was given.
  bool keepDisplay = false;
  // NAME=value entries set in the child's environment, each in place of the
  // same name (a display variable among them is set whatever keepDisplay says).
  std::vector<std::string> environment;
};

struct ProcessResult {
  // The exit status; -1 when the process could not be started or was ended
  // by a signal.
  int status = -1;
  std::string output;  // stdout, and stderr with it unless kept apart
  std::string errors;  // stderr when kept apart
};

// Runs `executable` with `args` in the directory `dir`, stdin from /dev/null,
// and waits for it to end.
ProcessResult RunProcess(const std::filesystem::path& executable,
                         const std::vector<std::string>& args, const std::filesystem::path& dir,
                         const ProcessOptions& options = {});

}  // namespace test_support
