// The program's entry and exit: start-up, the run mode chosen by the command
// tail, and the end through text mode.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "program/program_state.h"

namespace display {
class PictureRows;
}

namespace program {

// What the command tail asks for.
struct CommandLine {
  std::string sceneFileName;  // upper case; empty loads nothing
  bool batch = false;         // "nogui" somewhere after the file name
};

// Leading blanks dropped, a-z made upper case, the first word the scene file
// name; the rest (or, for a single word, that word) tested for "nogui".
CommandLine ReadCommandTail(std::string_view tail);

// Runs the whole program on `state` (its machine and state.commandTail) and
// returns the exit status: 0 after the normal end through text mode, or the
// status of an end from anywhere (a fatal file or display error, a closed
// window, a script that has run out).
int RunProgram(program::ProgramState& state);

// A picture of the scene for the host: its size and rays per pixel (samples
// x samples).
struct PictureRequest {
  int width = 640;
  int height = 480;
  int samples = 1;
  int depth = 16;  // bits a pixel: 16, 24 or 48 (display::kPictureDepths)
};
// Gives `count` rows of the picture from row `first` on into `out`, one after
// the other, each width * 3 bytes of RGB (width * 6 at 48 bits a pixel); may
// be called on several threads at once for different rows.
using PictureRowSource = std::function<void(int first, int count, std::uint8_t* out)>;
// The share of the picture's work (0..1) done once its first `rows` rows are
// (0 to height), for the time left. The first call measures how the work lies
// over the rows, some tens of milliseconds, so it is best asked only when the
// share is to be shown; on one thread at a time.
using PictureWorkDone = std::function<double(int rows)>;
// Takes the picture, fetching its rows from the source in any order; false
// when it could not (and has said why).
using PictureTaker =
    std::function<bool(const PictureRowSource& rows, const PictureWorkDone& workDone)>;

// The rows of `picture`, traced as they are fetched; the source refers to
// the picture, which outlives it.
PictureRowSource RowsOf(const display::PictureRows& picture);

// What a picture without the screen needs of start-up: the start camera,
// the angle tables, the bump map, and the scene named by state.commandTail
// loaded and built. A missing file ends the program (ProgramEnd).
void BuildPictureScene(program::ProgramState& state);

// Loads the scene named by state.commandTail and hands its picture to `take`,
// with no screen mode set; the rows are traced as they are fetched. Returns 0
// when the picture was taken, 1 after a fatal file error (the message
// printed), 2 when the taker failed.
int RunExport(program::ProgramState& state, const PictureRequest& request,
              const PictureTaker& take);

}  // namespace program
