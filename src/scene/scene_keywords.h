// The keywords of the scene text: the header word of every object kind and
// the property lines each kind takes, with how many values each line reads.
// The words come from the records' RecordText (scene/scene.h).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "scene/scene.h"

namespace scene {

// The kind a header word names, or nothing.
std::optional<ObjectKind> ObjectKindOf(std::string_view word);
// The header word of a kind; empty for kNone.
std::string_view ObjectKeyword(ObjectKind kind);
// Every object keyword, in the order of ObjectKind.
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
