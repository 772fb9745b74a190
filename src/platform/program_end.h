// Ending the program from anywhere: the operation that ends it throws this, and
// the entry point turns it into the process exit status after the front end has
// shut down.
#pragma once

namespace platform {

struct ProgramEnd {
  int status = 0;
};

}  // namespace platform
