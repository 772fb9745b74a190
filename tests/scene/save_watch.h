// A screen fixture for saves seen as the user sees them: the question and the
// "Not saved." message read off the emulated screen, the file read off the
// disk, and a scratch folder that any user may work in.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/screen_fixture.h"
#include "scene/scene_load.h"
#include "scene/scene_save.h"

namespace scene::testing {

// What a scene file held before a save; the new text saves as NewFile().
inline constexpr std::string_view kOldFile = "sphere\r\nradius 1\r\nend\r\n";

class SaveWatch : public test_support::ScreenFixture {
 protected:
  SaveWatch() {
    // A child that gives up root still works in the scratch folder.
    std::filesystem::permissions(machine_.Dir(), std::filesystem::perms::all);
    state_.sceneFileName = "first.scn";
    // Every line full, so the new file is larger than any buffer of the file
    // layer and is written in several steps.
    for (int i = 0; i < kSceneLines; ++i) {
      state_.sceneText.SetLine(i, std::string(80, static_cast<char>('a' + i % 26)));
    }
  }

  // The file the text above saves as.
  static std::string NewFile() {
    std::string file;
    for (int i = 0; i < kSceneLines; ++i)
      file += std::string(80, static_cast<char>('a' + i % 26)) + "\r\n";
    return file;
  }

  std::filesystem::path At(std::string_view name) const { return machine_.Dir() / name; }

  // Saves under `name` as the Save button does, answering the question with
  // `answer` and the "Not saved." message with a key. Tells what the screen
  // showed and whether the name became the current file: "asked", "not
  // saved", "saved", joined by ", " ("asked, saved").
  std::string SaveAndWatch(std::string_view name, char answer = 'y') {
    std::string seen;
    auto look = [this, &seen, answer] {
      if (ScreenTextAt(162, 26, 12, 1) == "File exists." &&
          ScreenTextAt(162, 34, 16, 1) == "Overwrite? (y/n)") {
        seen += "asked, ";
        pc_.PushKey(static_cast<std::uint8_t>(answer));
      } else if (ScreenTextAt(162, 26, 10, 1) == "Not saved." &&
                 ScreenTextAt(162, 34, 11, 1) == "Press a key") {
        seen += "not saved, ";
        pc_.PushKey(' ');
      } else {
        seen += "a wait with nothing on the screen, ";
        pc_.PushKey(' ');
      }
    };
    Then(look);
    Then(look);
    try {
      SaveScene(state_.machine, state_.tables, state_.sceneText, state_.sceneFileName, name);
    } catch (const platform::ProgramEnd&) {
      return seen + "still waiting";
    }
    host_.steps.clear();
    if (state_.sceneFileName == name) return seen + "saved";
    if (seen.empty()) return "nothing";
    return seen.substr(0, seen.size() - 2);
  }
};

// The kind of what a host path names, links not followed.
inline std::string KindOf(const std::filesystem::path& p) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return "missing";
  if (S_ISREG(st.st_mode)) return "file";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "device";
  if (S_ISSOCK(st.st_mode)) return "socket";
  return "other";
}

}  // namespace scene::testing
