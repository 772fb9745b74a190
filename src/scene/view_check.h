// Whether a solid can show in the picture of a camera: the scene checker's
// test for a scene whose picture is black.
#pragma once

#include "scene/scene.h"

namespace scene {

// Whether any part of the solid (its Outline) can lie in the view of the
// camera: 90 degrees across and three quarters of that high, in front of the
// camera.
bool MayBeInView(const Outline& solid, const Camera& camera);

}  // namespace scene
