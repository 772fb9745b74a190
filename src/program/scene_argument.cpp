// Placing the scene of the host's command line.
#include "program/scene_argument.h"

#include <system_error>

#include "platform/host_dos_files.h"
#include "scene/scene_load.h"

namespace program {
namespace {

namespace fs = std::filesystem;

// A name the file could take: the characters DOS refuses and the blanks left
// out, then at most 8 before the last point and 3 after it.
std::string DosNameFor(std::string_view name) {
  std::string kept;
  for (const char c : name) {
    if (c != ' ' && !platform::RefusedDosNameCharacter(std::string_view(&c, 1))) kept += c;
  }
  const std::size_t point = kept.rfind('.');
  std::string stem = kept.substr(0, point).substr(0, 8);
  // A name of nothing but refused characters still needs one.
  if (stem.empty()) stem = "scene";
  if (point == std::string::npos) return stem;
  return stem + "." + kept.substr(point + 1, 3);
}

}  // namespace

std::string DosNameFault(std::string_view name) {
  std::string why;
  if (const auto c = platform::RefusedDosNameCharacter(name)) {
    const auto u = static_cast<unsigned char>(*c);
    why = (u < 32 || u == 127) ? std::string("it holds a control character")
                               : std::string(1, '"') + *c + "\" is not allowed in one";
  } else if (name.find(' ') != std::string_view::npos) {
    why = "it holds a blank, which ends the name on the command line";
  } else if (name.size() > scene::kMaxFileNameLength) {
    why = "it is longer than " + std::to_string(scene::kMaxFileNameLength) +
          " characters (at most 8, a point and 3 more)";
  } else {
    return {};
  }
  std::string fault(1, '"');
  fault += name;
  fault += "\" is not a DOS name: " + why + "; rename the file, e.g. to " + DosNameFor(name);
  return fault;
}

std::string_view SceneWord(std::string_view commandTail) {
  const std::size_t start = commandTail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::size_t stop = commandTail.find(' ', start);
  return commandTail.substr(start, stop == std::string_view::npos ? stop : stop - start);
}

bool SceneFileExists(const fs::path& dir, std::string_view name) {
  const platform::HostDosFiles files(dir, {});
  const auto path = files.HostPath(name);
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

ScenePlace PlaceScene(std::string_view commandTail, const fs::path& dir,
                      std::string_view firstArgument) {
  ScenePlace place{dir, std::string(commandTail), {}};
  const std::string_view word = SceneWord(commandTail);
  if (word.empty()) return place;
  std::string_view name = word;
  std::error_code ec;
  if (firstArgument.find(' ') != std::string_view::npos) {
    const fs::path path = dir / fs::path(std::string(firstArgument));
    if (fs::is_regular_file(path, ec)) {
      place.error = DosNameFault(path.filename().string());
      return place;
    }
  }
  if (word.find('/') != std::string_view::npos) {
    const fs::path path = dir / fs::path(std::string(word));
    const fs::path folder = path.parent_path();
    const std::string file = path.filename().string();
    // A folder that is not there, or a path that names a folder, is left to
    // the program, which says the scene is not found.
    if (file.empty() || !fs::is_directory(folder, ec)) return place;
    place.dir = folder;
    const std::size_t at = static_cast<std::size_t>(word.data() - commandTail.data());
    place.commandTail.replace(at, word.size(), file);
    name = SceneWord(place.commandTail);
  }
  // Only a file that is there is refused by its name: a missing one is the
  // program's to report.
  const bool exists = fs::is_regular_file(place.dir / fs::path(std::string(name)), ec) ||
                      SceneFileExists(place.dir, name);
  if (exists) place.error = DosNameFault(name);
  return place;
}

}  // namespace program
