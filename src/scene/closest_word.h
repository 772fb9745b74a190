// The nearest of a few known words to a misspelt one, for the scene checker's
// and the command line's "did you mean" hints.
#pragma once

#include <span>
#include <string_view>

namespace scene {

// The word of `candidates` closest to `word` by edit distance, when it is close
// enough to be a likely misspelling; empty otherwise.
std::string_view ClosestWord(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace scene
