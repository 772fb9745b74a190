// Candidates: the objects that the cells of a query's lanes keep, the union
// of their bitsets (see ObjectCells), visited in index order.
#pragma once

#include <bit>
#include <cstdint>

namespace tracer {

// N cells, all N pointers set (a lane beyond the query's repeats the
// first), so a word is N loads and N - 1 ORs.
template <int N>
struct Candidates {
  const std::uint64_t* cells[N] = {};
  int words = 0;
  std::uint64_t first = 0;  // word 0 of the union, made once

  // The union's first word, once the cells and words are set.
  void Start() {
    first = 0;
    for (int l = 0; l < N; ++l) first |= cells[l][0];
  }

  // test(i) for each object i (from 1) of the n whose bits start at
  // firstBit and are set in some lane's cell, in index order; false as soon
  // as a test returns false.
  template <typename Test>
  [[gnu::always_inline]] bool ForEach(int firstBit, int n, Test test) const {
    if (n == 0) return true;
    if (words == 1) {
      // All the objects in one word (firstBit + n <= 64).
      std::uint64_t word = first >> firstBit;
      if (n < 64) word &= (std::uint64_t{1} << n) - 1;
      for (; word != 0; word &= word - 1) {
        if (!test(std::countr_zero(word) + 1)) return false;
      }
      return true;
    }
    const int end = firstBit + n;
    for (int bit = firstBit; bit < end;) {
      const int w = bit / 64;
      std::uint64_t word = cells[0][w];
      for (int l = 1; l < N; ++l) word |= cells[l][w];
      word &= ~std::uint64_t{0} << (bit % 64);
      const int wordEnd = (w + 1) * 64;
      if (end < wordEnd) word &= ~(~std::uint64_t{0} << (end % 64));
      for (; word != 0; word &= word - 1) {
        if (!test(w * 64 + std::countr_zero(word) - firstBit + 1)) return false;
      }
      bit = wordEnd;
    }
    return true;
  }
};

}  // namespace tracer
