// Fuzz target: arbitrary bytes as an input script for the headless front end.
// Either the script is refused with a message naming its line, or every step
// is one the player can take as it stands: keys that are queue codes (an
// extended key as 0 and a scan code), mouse positions on the 320x200 screen,
// and a screenshot with a file name. The keys and mouse steps are then
// replayed on an emulated PC; screenshots are not taken (they would write
// files wherever the input names).
#include <optional>
#include <string>

#include "frontend/common/input_script.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "platform/emulated_pc.h"

namespace fuzz {

int FuzzInputScript(const std::uint8_t* data, std::size_t size) {
  const frontend::ScriptParse parse = frontend::ParseScript(AsText({data, size}));
  if (!parse.script) {
    Check(parse.error.starts_with("line ") && parse.error.size() > 5,
          "script: a refused script is told by its line");
    return 0;
  }
  Check(parse.error.empty(), "script: no message for a script that is taken");
  // The replay: the script's text without its screenshot steps.
  frontend::Script replay;
  std::size_t at = 0;
  int line = 0;
  for (std::size_t from = 0;; from = at) {
    const std::optional<frontend::ScriptStep> step = frontend::NextStep(*parse.script, at, line);
    if (!step) break;
    Check(step->line == line && line >= 1, "script: every step knows its line");
    switch (step->kind) {
      case frontend::ScriptStep::Kind::kKeys:
        Check(!step->keys.empty(), "script: a key step has keys");
        break;
      case frontend::ScriptStep::Kind::kMouse:
      case frontend::ScriptStep::Kind::kClick:
        Check(step->x >= 0 && step->x <= 319 && step->y >= 0 && step->y <= 199,
              "script: mouse steps on the screen");
        break;
      case frontend::ScriptStep::Kind::kScreenshot:
        Check(!step->file.empty(), "script: a screenshot has a file name");
        continue;
    }
    replay.text.append(parse.script->text, from, at - from);
  }
  platform::EmulatedPc pc;
  frontend::ScriptRunner runner(std::move(replay));
  while (!runner.Done()) runner.Step(pc);
  return 0;
}

}  // namespace fuzz

#ifdef RETRORAY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FuzzInputScript(data, size);
}
#endif
