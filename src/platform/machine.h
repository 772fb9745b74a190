// The PC under the program: one reference per platform service. Start-up gets
// it from the emulated PC; tests make their own.
#pragma once

#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace platform {

struct Machine {
  Video& video;
  Ports& ports;
  Keyboard& keyboard;
  MouseDriver& mouse;
  DosFiles& files;
  Memory& memory;  // conventional memory for BIOS buffers
};

}  // namespace platform
