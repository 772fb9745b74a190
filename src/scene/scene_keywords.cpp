// The keyword tables of the scene text.
#include "scene/scene_keywords.h"

#include <array>

namespace scene {
namespace {

constexpr std::array<std::string_view, 7> kObjectKeywords = {"sphere", "plane", "triangle", "box",
                                                             "light",  "cone",  "cylinder"};

// The surface lines every solid takes after its own.
constexpr std::array<PropertyKeyword, 6> kSurface = {{{"color", 3},
                                                      {"texture", 0},
                                                      {"bumpity", 1},
                                                      {"opacity", 1},
                                                      {"reflectivity", 1},
                                                      {"specularity", 2}}};

template <std::size_t N>
constexpr std::array<PropertyKeyword, N + kSurface.size()> Solid(
    const std::array<PropertyKeyword, N>& own) {
  std::array<PropertyKeyword, N + kSurface.size()> all{};
  for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
  for (std::size_t i = 0; i < kSurface.size(); ++i) all[N + i] = kSurface[i];
  return all;
}

constexpr auto kSphere = Solid<2>({{{"position", 3}, {"radius", 1}}});
constexpr auto kPlane = Solid<2>({{{"normal", 3}, {"d", 1}}});
constexpr auto kTriangle = Solid<3>({{{"p1", 3}, {"p2", 3}, {"p3", 3}}});
constexpr auto kBox = Solid<2>({{{"p1", 3}, {"p2", 3}}});
constexpr auto kUpright = Solid<3>({{{"position", 3}, {"radius", 1}, {"height", 1}}});
constexpr std::array<PropertyKeyword, 2> kLight = {{{"position", 3}, {"color", 3}}};

}  // namespace

std::optional<ObjectKind> ObjectKindOf(std::string_view word) {
  for (std::size_t i = 0; i < kObjectKeywords.size(); ++i) {
    if (kObjectKeywords[i] == word) return static_cast<ObjectKind>(i);
  }
  return std::nullopt;
}

std::string_view ObjectKeyword(ObjectKind kind) {
  return kObjectKeywords[static_cast<std::size_t>(kind)];
}

std::span<const std::string_view> ObjectKeywords() { return kObjectKeywords; }

std::span<const PropertyKeyword> PropertiesOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kSphere:
      return kSphere;
    case ObjectKind::kPlane:
      return kPlane;
    case ObjectKind::kTriangle:
      return kTriangle;
    case ObjectKind::kBox:
      return kBox;
    case ObjectKind::kLight:
      return kLight;
    case ObjectKind::kCone:
    case ObjectKind::kCylinder:
      return kUpright;
  }
  return {};  // not reached: every kind is listed
}

std::optional<PropertyKeyword> PropertyOf(ObjectKind kind, std::string_view word) {
  for (const PropertyKeyword& p : PropertiesOf(kind)) {
    if (p.word == word) return p;
  }
  return std::nullopt;
}

bool IsPropertyKeyword(std::string_view word) {
  for (std::size_t i = 0; i < kObjectKeywords.size(); ++i) {
    if (PropertyOf(static_cast<ObjectKind>(i), word)) return true;
  }
  return false;
}

}  // namespace scene
