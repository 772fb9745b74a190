// Vec3: three single-precision floats; y is the vertical axis.
#pragma once

namespace scene {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// Component by component, each result rounded to single like every stored value.
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// t * v: the ray step t·D; each component is t times the component.
inline Vec3 operator*(float t, Vec3 v) { return {t * v.x, t * v.y, t * v.z}; }

inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace scene
