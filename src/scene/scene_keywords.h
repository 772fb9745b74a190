// The keywords of the scene text: the seven object kinds and the property
// lines each kind takes, with how many values each line reads.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace scene {

enum class ObjectKind { kSphere, kPlane, kTriangle, kBox, kLight, kCone, kCylinder };

// The kind a header word names, or nothing.
std::optional<ObjectKind> ObjectKindOf(std::string_view word);
// The header word of a kind ("sphere").
std::string_view ObjectKeyword(ObjectKind kind);
// Every object keyword, in the order the kinds are listed above.
std::span<const std::string_view> ObjectKeywords();

struct PropertyKeyword {
  std::string_view word;
  int values;  // how many values the line reads; 0 for "texture", which reads a name
};

// The property lines a block of `kind` takes.
std::span<const PropertyKeyword> PropertiesOf(ObjectKind kind);
// The property `word` in a block of `kind`, or nothing when that kind does not take it.
std::optional<PropertyKeyword> PropertyOf(ObjectKind kind, std::string_view word);
// True when some kind takes `word` as a property.
bool IsPropertyKeyword(std::string_view word);

}  // namespace scene
