// The program's own power and arc tangent against this C library's, on the
// inputs the tracer gives them: highlight bases in (0, 1] with usual
// exponents, and ratios of unit-vector coordinates. Reports calls per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "exact_math/exact_math.h"

namespace {

// Times four functions, two for each operation, on input tables filled once from fixed seeds, so
// both sides of a comparison get the same numbers in the same order. The runners fetch their table
// before the timed loop, then cycle through it, one call per iteration. Every call ends in a
// float, so that conversion is part of the measured time.
constexpr int kInputs = 4096;

struct PowInputs {
  std::vector<double> bases, exponents;
};

const PowInputs& HighlightInputs() {
  static const PowInputs inputs = [] {
    PowInputs in;
    std::mt19937_64 random(1);
    std::uniform_real_distribution<float> base(0, 1), exponent(1, 200);
    for (int i = 0; i < kInputs; ++i) {
      in.bases.push_back(base(random));
      in.exponents.push_back(exponent(random));
    }
    return in;
  }();
  return inputs;
}

const std::vector<double>& Ratios() {
  static const std::vector<double> ratios = [] {
    std::vector<double> r;
    std::mt19937_64 random(2);
    std::uniform_real_distribution<float> unit(-1, 1);
    // The quotient is rounded to float before it is widened, and it may leave -1..1: 0.5 / 0.25
    // gives 2.
    for (int i = 0; i < kInputs; ++i) r.push_back(static_cast<double>(unit(random) / unit(random)));
    return r;
  }();
  return ratios;
}

template <typename Pow>
void RunPow(benchmark::State& state, Pow pow) {
  const PowInputs& in = HighlightInputs();
  std::size_t i = 0;
  for (auto _ : state) {
    // Without DoNotOptimize the compiler could drop the unused result and the call with it.
    benchmark::DoNotOptimize(pow(in.bases[i], in.exponents[i]));
    // Index 4095 wraps to 0; as 4096 is a power of two, the remainder needs no slow division
    // inside the timed loop.
    i = (i + 1) % kInputs;
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Atan>
void RunAtan(benchmark::State& state, Atan atan) {
  const std::vector<double>& ratios = Ratios();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(atan(ratios[i]));
    i = (i + 1) % kInputs;
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr auto ToFloat = [](double v) { return static_cast<float>(v); };

void BM_PowLibrary(benchmark::State& state) {
  RunPow(state, [](double x, double y) { return ToFloat(std::pow(x, y)); });
}
void BM_PowExact(benchmark::State& state) {
  // The conversion is passed in as an argument here, whereas BM_PowLibrary applies it to the
  // returned double.
  RunPow(state, [](double x, double y) { return exact_math::PowThen(x, y, ToFloat); });
}
void BM_AtanLibrary(benchmark::State& state) {
  RunAtan(state, [](double x) { return ToFloat(std::atan(x)); });
}
void BM_AtanExact(benchmark::State& state) {
  RunAtan(state, [](double x) { return exact_math::AtanThen(x, ToFloat); });
}

BENCHMARK(BM_PowLibrary);
BENCHMARK(BM_PowExact);
BENCHMARK(BM_AtanLibrary);
BENCHMARK(BM_AtanExact);

}  // namespace
