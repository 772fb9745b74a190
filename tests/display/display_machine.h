// The test machine as the renderers find it: the VGA mode set and the angle
// tables built, as start-up leaves them.
#pragma once

#include "common/test_machine.h"
#include "tables/tables.h"

namespace display_test {

struct DisplayMachine : test_support::TestMachine {
  DisplayMachine() {
    SetGraphicsMode();
    tables::BuildAngleTables(state.tables);
  }
};

}  // namespace display_test
