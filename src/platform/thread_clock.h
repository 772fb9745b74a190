// The processor time the calling thread has used: what a piece of work costs
// on this machine, whatever else the machine runs meanwhile.
#pragma once

namespace platform {

// Seconds of processor time the calling thread has used so far; where the
// system keeps no such clock, seconds of a steady clock instead.
double ThreadSeconds();

}  // namespace platform
