// Roundings: a stand-in for the floats of the kinds' tests that counts their
// rounded operations instead of working them. The shared expressions are
// templates on their number types, so the same code that the tests run on
// floats and Float4 lanes runs here at compile time; the static checks
// beside the margins' proofs hold each expression to the roundings its
// proof allows, so an edit that rounds more often than a proof covers fails
// the build there.
#pragma once

#include <algorithm>

namespace tracer {

// A value's count is the most roundings on any chain of operations from the
// values a proof starts from (counted 0) to it: a sum or difference counts
// max(a, b) + 1, a product or quotient a + b + 1. A sum of products
// counted n lies within gamma_n = n u / (1 - n u) of its exact value from
// those floats, relative to the sum of its terms' sizes (u = 2^-24; gamma_3
// <= 3.0001u, gamma_4 <= 4.001u, the constants the proofs write).
struct Roundings {
  int n = 0;
};

constexpr Roundings operator+(Roundings a, Roundings b) { return {std::max(a.n, b.n) + 1}; }
constexpr Roundings operator-(Roundings a, Roundings b) { return {std::max(a.n, b.n) + 1}; }
constexpr Roundings operator*(Roundings a, Roundings b) { return {a.n + b.n + 1}; }
constexpr Roundings operator/(Roundings a, Roundings b) { return {a.n + b.n + 1}; }

// A vector of counted values, for the expressions that take a Vec3.
struct Roundings3 {
  Roundings x, y, z;
};

// Counted values to start from: n roundings already behind each.
constexpr Roundings Counted(int n) { return {n}; }
constexpr Roundings3 Counted3(int n) { return {{n}, {n}, {n}}; }

}  // namespace tracer
