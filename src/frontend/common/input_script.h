// Input scripts: one step a line (type, key, mouse, click, screenshot), read
// and checked in full before the program starts so a bad line is reported at
// once.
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

// A script that was read and found good: its lines as they were, comments
// and blank lines too (so that each step knows its line), each ended by a
// line feed. The steps are made from the text one at a time as they are
// taken, so a script holds its own size in memory and no more, however many
// steps it has.
struct Script {
  std::string text;
};

// The next step of a script's text from byte `at` on, where line `line` has
// just ended; `at` and `line` move past it. Nothing when no step is left.
std::optional<ScriptStep> NextStep(const Script& script, std::size_t& at, int& line);

// A script text checked line by line, or an error naming the line ("line 3: ...").
struct ScriptParse {
  std::optional<Script> script;
  std::string error;
};
ScriptParse ParseScript(std::string_view text);
// The same for a file, read line by line; errors start with the file name
// ("run.txt:3: ..."). A line over kMaxScriptLineBytes, or a file over
// kMaxScriptBytes, is refused: no script a person writes comes near them.
ScriptParse LoadScript(const std::filesystem::path& path);
inline constexpr std::size_t kMaxScriptLineBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;

// Replays a script on the emulated PC, one step per call.
//
// A screenshot shows the screen as a person would see it once every step
// before it has taken effect. The editor shows its frame at the start of a
// cycle and reads a key at its end; a field, a question or the wait after a
// render or preview that a step closes returns into that end, so the screen
// still shows the field (or the question, or the picture). Such a screenshot
// is held to the next cycle's read, after the editor has drawn its frame. At
// every other wait the screen is up to date and the screenshot is taken there.
class ScriptRunner {
 public:
  explicit ScriptRunner(Script script) : script_(std::move(script)) { Advance(); }
  bool Done() const { return !next_; }
  // Takes the next step, or nothing when it is a screenshot held to the next
  // cycle. A screenshot that cannot be saved prints why to stderr and ends
  // the program with status 2.
  void Step(platform::EmulatedPc& pc);
  // Whether a screenshot taken now would miss what the last step did: this is
  // the editor's cycle read, the last step was taken at another wait, and no
  // editor cycle has shown its frame since. Also holds the final screenshot.
  bool ScreenshotHeld(const platform::EmulatedPc& pc) const;

 private:
  void Advance() { next_ = NextStep(script_, at_, line_); }

  Script script_;
  std::size_t at_ = 0;  // where the step after `next_` begins
  int line_ = 0;
  std::optional<ScriptStep> next_;
  // Where the last step was taken: at an editor cycle read (also before the
  // first step: start-up leaves nothing undrawn) or at another wait, and how
  // many editor cycle reads had begun by then.
  bool lastStepAtCycleRead_ = true;
  std::uint64_t cycleReadsAtLastStep_ = 0;
};

}  // namespace frontend
