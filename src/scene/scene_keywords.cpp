// The keyword tables of the scene text, made from the list of the kinds.
#include "scene/scene_keywords.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace scene {
namespace {

// The word of kind k sits in slot k - 1, whatever order ForEach visits the kinds in. This needs
// the kinds numbered from 1 to Kinds::size without gaps; an index outside the array stops the
// build, since the table is computed at compile time.
constexpr std::array<std::string_view, Kinds::size> kObjectKeywords = [] {
  std::array<std::string_view, Kinds::size> words{};
  Kinds::ForEach([&](auto k) {
    words[static_cast<std::size_t>(k.kind) - 1] = RecordText<typename decltype(k)::Record>::keyword;
  });
  return words;
}();

// The surface lines every solid takes after its own.
constexpr std::array<PropertyKeyword, 6> kSurface = {{{"color", 3},
                                                      {"texture", 0},
                                                      {"bumpity", 1},
                                                      {"opacity", 1},
                                                      {"reflectivity", 1},
                                                      {"specularity", 2}}};

// How many values a line that fills a field of type T reads.
template <typename T>
constexpr int ValuesOf() {
  if constexpr (std::is_same_v<T, Vec3> || std::is_same_v<T, std::array<std::int16_t, 3>>) {
    return 3;
  } else {
    // A field of any other type fails to compile here. A new field type needs its count here and a
    // matching Read in the scene reader.
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::int16_t>);
    return 1;
  }
}

template <typename Record, typename T>
constexpr PropertyKeyword RowOf(const Field<Record, T>& field) {
  return {field.word, ValuesOf<T>()};
}

template <typename Record>
constexpr auto PropertyRows() {
  constexpr auto& fields = RecordText<Record>::fields;
  constexpr std::size_t own = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  constexpr std::size_t surface = kIsSolid<Record> ? kSurface.size() : 0;
  std::array<PropertyKeyword, own + surface> rows{};
  std::size_t i = 0;
  // The fold runs left to right, so the rows keep the order of the fields. With two own fields, a
  // solid gets them in rows 0 and 1 and the surface lines in rows 2 to 7.
  std::apply([&](const auto&... f) { ((rows[i++] = RowOf(f)), ...); }, fields);
  for (std::size_t j = 0; j < surface; ++j) rows[own + j] = kSurface[j];
  return rows;
}

// One constant array per record type, with static lifetime, so the spans that PropertiesOf returns
// stay valid.
template <typename Record>
constexpr auto kPropertyRows = PropertyRows<Record>();

}  // namespace

// The comparison is exact, so the word must already be in lower case, as NormalizeLine leaves it.
std::optional<ObjectKind> ObjectKindOf(std::string_view word) {
  for (std::size_t i = 0; i < kObjectKeywords.size(); ++i) {
    if (kObjectKeywords[i] == word) return static_cast<ObjectKind>(i + 1);
  }
  return std::nullopt;
}

std::string_view ObjectKeyword(ObjectKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i >= 1 && i <= kObjectKeywords.size() ? kObjectKeywords[i - 1] : std::string_view{};
}

std::span<const std::string_view> ObjectKeywords() { return kObjectKeywords; }

std::span<const PropertyKeyword> PropertiesOf(ObjectKind kind) {
  std::span<const PropertyKeyword> rows;
  Kinds::ForEach([&](auto k) {
    if (k.kind == kind) rows = kPropertyRows<typename decltype(k)::Record>;
  });
  // Still empty when no kind matched, so PropertyOf then finds nothing.
  return rows;
}

std::optional<PropertyKeyword> PropertyOf(ObjectKind kind, std::string_view word) {
  for (const PropertyKeyword& p : PropertiesOf(kind)) {
    // Own lines precede surface lines, so an own field wins a shared word, as in the reader's
    // Apply.
    if (p.word == word) return p;
  }
  return std::nullopt;
}

bool IsPropertyKeyword(std::string_view word) {
  for (std::size_t i = 0; i < kObjectKeywords.size(); ++i) {
    if (PropertyOf(static_cast<ObjectKind>(i + 1), word)) return true;
  }
  return false;
}

}  // namespace scene
