// Reading and replaying input scripts. A line's first word names the step; `#`
// at the start of a line makes it a comment, and after the arguments of key,
// mouse, click and screenshot a word starting with `#` begins a comment. The
// text of `type` is the rest of the line as it stands, `#` included.
#include "frontend/common/input_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "frontend/common/png_writer.h"
#include "platform/escaped_text.h"
#include "platform/program_end.h"
#include "platform/special_keys.h"

namespace frontend {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsPrintable(char c) { return c >= 32 && c <= 126; }

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// The arguments of a step without a trailing comment.
std::vector<std::string_view> Arguments(std::string_view rest, std::size_t expected) {
  std::vector<std::string_view> words = Words(rest);
  if (words.size() > expected && words[expected].front() == '#') words.resize(expected);
  return words;
}

std::optional<int> Number(std::string_view word, int max) {
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc{} || end != word.data() + word.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

// One line into `step`; an error message, or empty when the line is good.
std::string ParseLine(std::string_view line, ScriptStep& step) {
  const std::size_t wordEnd = std::find_if(line.begin(), line.end(), IsBlank) - line.begin();
  const std::string word = Lower(line.substr(0, wordEnd));
  // The rest after the one blank that ends the step's word.
  const std::string_view rest =
      wordEnd < line.size() ? line.substr(wordEnd + 1) : std::string_view{};

  if (word == "type") {
    if (rest.empty()) return "type needs the text to type";
    for (const char c : rest) {
      if (!IsPrintable(c)) return "type takes printable ASCII characters only";
    }
    step.kind = ScriptStep::Kind::kKeys;
    step.keys.assign(rest.begin(), rest.end());
    return {};
  }
  if (word == "key") {
    const auto args = Arguments(rest, 1);
    if (args.size() != 1) return "key needs one key name";
    step.kind = ScriptStep::Kind::kKeys;
    if (args[0].size() == 1 && IsPrintable(args[0][0])) {
      step.keys = {static_cast<std::uint8_t>(args[0][0])};
      return {};
    }
    if (const auto key = platform::SpecialKeyNamed(args[0])) {
      const platform::SpecialKeyCode& k = platform::CodeOf(*key);
      step.keys =
          k.extended ? std::vector<std::uint8_t>{0, k.code} : std::vector<std::uint8_t>{k.code};
      return {};
    }
    return "unknown key \"" + std::string(args[0]) + "\" (" + platform::SpecialKeyNames() +
           ", or one character)";
  }
  if (word == "mouse" || word == "click") {
    const auto args = Arguments(rest, 2);
    if (args.size() != 2) return word + " needs X and Y";
    const auto x = Number(args[0], 319);
    const auto y = Number(args[1], 199);
    if (!x || !y) return word + " needs X in 0..319 and Y in 0..199";
    step.kind = word == "mouse" ? ScriptStep::Kind::kMouse : ScriptStep::Kind::kClick;
    step.x = *x;
    step.y = *y;
    return {};
  }
  if (word == "screenshot") {
    const auto args = Arguments(rest, 1);
    if (args.size() != 1) return "screenshot needs one file name";
    step.kind = ScriptStep::Kind::kScreenshot;
    step.file = std::string(args[0]);
    return {};
  }
  return "unknown step \"" + std::string(line.substr(0, wordEnd)) +
         "\" (type, key, mouse, click, screenshot)";
}

// One line, its line feed already taken off: true with `step` filled when it
// is a step, false for a blank line or a comment, and false with `error` set
// ("line 3: ...") when the line is refused.
bool LineStep(std::string_view line, int lineNumber, ScriptStep& step, std::string& error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line[start] == '#') return false;
  step = ScriptStep{};
  step.line = lineNumber;
  if (std::string reason = ParseLine(line.substr(start), step); !reason.empty()) {
    error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  }
  return true;
}

// Checks one line and keeps it in the script; false with `error` set when
// the line is refused.
bool AddLine(std::string_view line, int lineNumber, Script& script, std::string& error) {
  ScriptStep step;
  LineStep(line, lineNumber, step, error);
  if (!error.empty()) return false;
  script.text.append(line).push_back('\n');
  return true;
}

}  // namespace

std::optional<ScriptStep> NextStep(const Script& script, std::size_t& at, int& line) {
  const std::string_view text = script.text;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view current = text.substr(at, end - at);
    at = end + 1;
    ++line;
    ScriptStep step;
    // The text was checked when it was read: a line is a step or nothing.
    std::string error;
    if (LineStep(current, line, step, error)) return step;
  }
  return std::nullopt;
}

ScriptParse ParseScript(std::string_view text) {
  Script script;
  int lineNumber = 0;
  std::string error;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!AddLine(line, lineNumber, script, error)) return {std::nullopt, error};
  }
  return {std::move(script), {}};
}

// Read line by line, so that neither a line nor the whole script can grow
// without bound (a script from /dev/zero is one endless line). A folder opens
// like a file but cannot be read (EISDIR), so it is refused here and not
// taken for an empty script; a FIFO (a script piped in) is read to its end.
ScriptParse LoadScript(const std::filesystem::path& path) {
  const std::string name = path.string();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, name + ": cannot read the script"};
  Script script;
  std::string line;
  std::string error;
  std::size_t total = 0;
  int lineNumber = 1;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return {std::nullopt, name + ": cannot read the script"};
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    if (total > kMaxScriptBytes) {
      close(fd);
      return {std::nullopt, name + ": longer than " + std::to_string(kMaxScriptBytes >> 20) +
                                " MB: not a script"};
    }
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    while (!chunk.empty()) {
      const std::size_t end = chunk.find('\n');
      line.append(chunk.substr(0, end));
      if (line.size() > kMaxScriptLineBytes) {
        close(fd);
        return {std::nullopt, name + ":" + std::to_string(lineNumber) + ": line longer than " +
                                  std::to_string(kMaxScriptLineBytes >> 20) + " MB"};
      }
      if (end == std::string_view::npos) break;
      chunk.remove_prefix(end + 1);
      if (!AddLine(line, lineNumber, script, error)) {
        close(fd);
        // "line 3: ..." becomes "run.txt:3: ..."
        return {std::nullopt, name + ":" + error.substr(5)};
      }
      line.clear();
      ++lineNumber;
    }
  }
  close(fd);
  if (!line.empty() && !AddLine(line, lineNumber, script, error)) {
    return {std::nullopt, name + ":" + error.substr(5)};
  }
  return {std::move(script), {}};
}

bool ScriptRunner::ScreenshotHeld(const platform::EmulatedPc& pc) const {
  // The cycle read now under way is counted; one more than at the last step
  // means no cycle has begun (and so none has drawn) since.
  return pc.AtEditorCycleRead() && !lastStepAtCycleRead_ &&
         pc.EditorCycleReads() == cycleReadsAtLastStep_ + 1;
}

void ScriptRunner::Step(platform::EmulatedPc& pc) {
  if (Done()) return;
  if (next_->kind == ScriptStep::Kind::kScreenshot && ScreenshotHeld(pc)) return;
  lastStepAtCycleRead_ = pc.AtEditorCycleRead();
  cycleReadsAtLastStep_ = pc.EditorCycleReads();
  const ScriptStep step = std::move(*next_);
  Advance();
  switch (step.kind) {
    case ScriptStep::Kind::kKeys:
      for (const std::uint8_t key : step.keys) pc.PushKey(key);
      return;
    case ScriptStep::Kind::kMouse:
      pc.SetMouseScreenPosition(step.x, step.y);
      return;
    case ScriptStep::Kind::kClick:
      pc.SetMouseScreenPosition(step.x, step.y);
      pc.Click();
      return;
    case ScriptStep::Kind::kScreenshot: {
      std::string error;
      if (!SaveScreenshot(pc, step.file, error)) {
        std::fprintf(stderr, "retroray: script line %d: screenshot not saved: %s\n", step.line,
                     platform::EscapedText(error).c_str());
        throw platform::ProgramEnd{2};
      }
      return;
    }
  }
}

}  // namespace frontend
