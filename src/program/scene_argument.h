// The scene named on the host's command line: a host path placed as the DOS
// current directory and a DOS name in it, and the names the program could
// never load said at once, with a name to rename them to.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace program {

// Why `name` is no name the program loads a scene by (longer than 12
// characters, a blank, or a character DOS refuses), with a DOS name to
// rename the file to; empty when it is one. The name is shown as typed.
std::string DosNameFault(std::string_view name);

// The first word of the command tail as typed (start-up upper-cases it and
// loads that name): the scene file, or empty when there is none.
std::string_view SceneWord(std::string_view commandTail);

// Whether `name` finds an ordinary file in the DOS current directory `dir`,
// matched without regard to case as start-up matches it.
bool SceneFileExists(const std::filesystem::path& dir, std::string_view name);

// The run's DOS current directory and command tail.
struct ScenePlace {
  std::filesystem::path dir;
  std::string commandTail;
  std::string error;  // a scene file the program could not load by its name
};

// A scene word with a folder ("scenes/showcase.scn", relative to `dir`) runs
// in that folder under its own file name, as if the folder had been given
// with --dir. A scene file that exists but whose name the program cannot load
// is refused, and so is `firstArgument`, the first word as the shell gave it,
// when it names a file through a blank (the tail splits it at the blank).
// Everything else is left to the program as it stands.
ScenePlace PlaceScene(std::string_view commandTail, const std::filesystem::path& dir,
                      std::string_view firstArgument = {});

}  // namespace program
