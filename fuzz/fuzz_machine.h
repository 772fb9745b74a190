// The program on an emulated PC as start-up leaves it just before the scene
// named on the command line is loaded: the ScreenBuffer and the buffer under
// the preview, the camera at the origin, the VGA mode with its grey ramp, the
// tables, the mouse, the cursor and the bump map. The file layer is the
// caller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/emulated_pc.h"
#include "program/program_state.h"

namespace fuzz {

class FuzzMachine {
 public:
  explicit FuzzMachine(platform::DosFiles& files);
  FuzzMachine(const FuzzMachine&) = delete;
  FuzzMachine& operator=(const FuzzMachine&) = delete;

  platform::EmulatedPc pc;
  program::ProgramState state;
};

// A .bsv file holding `values`, with the length field saying so.
std::string BsvFileBytes(const std::vector<std::int16_t>& values);
// The .bsv bytes of the first shipped texture: what the targets serve for
// every texture a scene names.
const std::string& ShippedTextureFile();

}  // namespace fuzz
