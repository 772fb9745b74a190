// The output step of TraceRay worked in floating point, for pictures with
// more levels than the screen's high colour.
#pragma once

#include "tracer/trace.h"

namespace tracer {

// Each channel from 0 to 1: red and blue of 31, green of 63.
struct WideColor {
  float red = 0, green = 0, blue = 0;
};

// What ToRayColor does to an accumulated colour, without its rounding: sums
// held to the 16-bit range (NaN as 0), the excess of a channel spilt into the
// other two by the same rule, then clamped and scaled to 0..1.
WideColor ToWideColor(Rgb acc);

}  // namespace tracer
