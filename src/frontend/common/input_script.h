// Input scripts: one step a line (type, key, mouse, click, screenshot), read
// in full before the program starts so a bad line is reported at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated_pc.h"

namespace frontend {

struct ScriptStep {
  enum class Kind { kKeys, kMouse, kClick, kScreenshot };
  Kind kind = Kind::kKeys;
  int line = 0;                    // line number in the script, from 1
  std::vector<std::uint8_t> keys;  // kKeys: the codes entering the key queue
  int x = 0, y = 0;                // kMouse, kClick: pixels of the 320x200 screen
  std::string file;                // kScreenshot
};

struct Script {
  std::vector<ScriptStep> steps;
};

// The steps of a script text, or an error naming the line ("line 3: ...").
struct ScriptParse {
  std::optional<Script> script;
  std::string error;
};
ScriptParse ParseScript(std::string_view text);
// The same for a file; errors start with the file name ("run.txt:3: ...").
ScriptParse LoadScript(const std::filesystem::path& path);

// Replays a script on the emulated PC, one step per call.
class ScriptRunner {
 public:
  explicit ScriptRunner(Script script) : script_(std::move(script)) {}
  bool Done() const { return next_ >= script_.steps.size(); }
  // Takes the next step. A screenshot that cannot be saved prints why to
  // stderr and ends the program with status 2.
  void Step(platform::EmulatedPc& pc);

 private:
  Script script_;
  std::size_t next_ = 0;
};

}  // namespace frontend
