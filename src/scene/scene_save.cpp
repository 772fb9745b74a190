// Scene saving: the overwrite question on the visible screen, then the 256
// lines with CR LF line ends.
#include "scene/scene_save.h"

#include <string>

#include "console/console.h"
#include "tables/text_cells.h"

namespace scene {
namespace {

constexpr int kMessageX = 162;
constexpr int kMessageY1 = 26;
constexpr int kMessageY2 = 34;
constexpr std::uint8_t kMessageColour = 1;

// True when the file exists and holds at least one byte, whether this user
// may read it or not.
bool HasContent(platform::DosFiles& files, std::string_view name) {
  if (!files.OpenForBytes(name)) return false;
  const bool content = files.FileSize() > 0;
  files.CloseFile();
  return content;
}

// Asks on the screen; true for "y", false for "n", every other key ignored.
bool ConfirmOverwrite(platform::Machine& m, const tables::LookupTables& tables) {
  tables::DrawTextOnScreen(m, tables, kMessageX, kMessageY1, "File exists.", kMessageColour, 0);
  tables::DrawTextOnScreen(m, tables, kMessageX, kMessageY2, "Overwrite? (y/n)", kMessageColour, 0);
  for (;;) {
    const console::Key key = console::WaitForWholeKey(m);
    if (key.extended) continue;
    if (key.code == 'y' || key.code == 'Y') return true;
    if (key.code == 'n' || key.code == 'N') return false;
  }
}

bool WriteSceneFile(platform::DosFiles& files, const SceneText& text, std::string_view name) {
  if (!files.OpenForWriting(name)) return false;
  bool written = true;
  for (int i = 0; i < kSceneLines && written; ++i) {
    written = files.WriteLine(TrimmedLine(text.Line(i)));
  }
  // Closing puts the new file in place; a write that failed, here or at the
  // close, leaves the old file as it was.
  const bool closed = files.CloseFile();
  return written && closed;
}

// A refused write (a read-only folder, a name the host cannot use, a full
// disk) must not end the program: the user is told where the question would
// stand, acknowledges with a key and goes on editing the unchanged text.
void TellNotSaved(platform::Machine& m, const tables::LookupTables& tables) {
  tables::DrawTextOnScreen(m, tables, kMessageX, kMessageY1, "Not saved.  ", kMessageColour, 0);
  tables::DrawTextOnScreen(m, tables, kMessageX, kMessageY2, "Press a key     ", kMessageColour, 0);
  console::WaitForWholeKey(m);
}

}  // namespace

std::string_view TrimmedLine(std::string_view line) {
  // An all-blank line gives an empty view that still points into the line, so
  // the file layer is never handed a null pointer.
  const auto last = line.find_last_not_of(' ');
  return line.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

void SaveScene(platform::Machine& m, const tables::LookupTables& tables, const SceneText& text,
               std::string& sceneFileName, std::string_view name) {
  std::string target(name);
  if (target.empty()) {
    // With no name and no current file there is nothing to write to.
    if (sceneFileName.empty()) return;
    target = sceneFileName;
  } else if (HasContent(m.files, target) && !ConfirmOverwrite(m, tables)) {
    return;
  }
  if (WriteSceneFile(m.files, text, target)) {
    sceneFileName = target;
  } else {
    TellNotSaved(m, tables);
  }
}

}  // namespace scene
