// The 256-colour palette the VGA BIOS loads on every switch to mode 0x13.
#pragma once

#include "platform/emulated_pc.h"

namespace platform {

const DacTable& StandardVgaPalette();

}  // namespace platform
