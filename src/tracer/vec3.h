// The tracer works in the scene's own vectors.
#pragma once

#include "scene/vec3.h"

namespace tracer {

using scene::Vec3;

}  // namespace tracer
