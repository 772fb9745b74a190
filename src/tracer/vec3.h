// Vec3: three single-precision floats; y is the vertical axis.
#pragma once

namespace tracer {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

}  // namespace tracer
