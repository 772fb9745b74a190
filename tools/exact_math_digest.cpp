// Prints digests of the program's own math functions over a fixed set of
// inputs (the table angles, millions of highlight powers and direction
// angles as the tracer rounds them), and how often this platform's C
// library differs from them. Built natively and for WebAssembly by
// tools/exact-math-web-check.sh, which requires the "exact" lines to match.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <type_traits>

#include "shell/exact_math.h"

namespace {

namespace exact = shell::exact;

template <typename T>
auto Bits(T v) {
  std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t> bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

struct Digest {
  std::uint64_t hash = 14695981039346656037u;
  template <typename T>
  void Add(T v) {
    hash ^= Bits(v);
    hash *= 1099511628211u;
  }
};

template <typename T>
bool Same(T a, T b) {
  return Bits(a) == Bits(b);
}

void Report(const char* name, const Digest& exactDigest, const Digest& libraryDigest, long differences,
            long count) {
  std::printf("exact   %-22s %016llx\n", name, static_cast<unsigned long long>(exactDigest.hash));
  std::printf("library %-22s %016llx  differs on %ld of %ld\n", name,
              static_cast<unsigned long long>(libraryDigest.hash), differences, count);
}

// A float in [-1, 1) on a 2^-23 grid, from the raw generator (whose
// sequence the C++ standard fixes, unlike its distributions).
float UnitFloat(std::mt19937_64& random) {
  return static_cast<float>(static_cast<double>(random() >> 40) * 0x1p-23 - 1);
}

}  // namespace

int main() {
  const float kPi = 3.141593f;
  {
    Digest mine, library;
    long differences = 0;
    for (int i = 0; i < 256; ++i) {
      const double angle = (2.0 * i) * static_cast<double>(kPi) / 256.0;
      const float s = static_cast<float>(exact::Sin(angle)), c = static_cast<float>(exact::Cos(angle));
      const float ls = static_cast<float>(std::sin(angle)), lc = static_cast<float>(std::cos(angle));
      mine.Add(s);
      mine.Add(c);
      library.Add(ls);
      library.Add(lc);
      differences += !Same(s, ls) + !Same(c, lc);
    }
    Report("sin/cos table (float)", mine, library, differences, 512);
  }
  std::mt19937_64 random(2026);
  {
    Digest mine, library;
    long differences = 0, count = 0;
    for (int i = 0; i < 2000000; ++i) {
      const float p = UnitFloat(random), q = UnitFloat(random);
      if (q == 0) continue;
      const float ratio = p / q;
      const auto finish = [q, kPi](double a) {
        const double angle = a * 128.0 / static_cast<double>(kPi);
        return q > 0 ? static_cast<float>(angle) : static_cast<float>(angle + 128.0);
      };
      const float mineAngle = exact::AtanThen(static_cast<double>(ratio), finish);
      const float libraryAngle = finish(std::atan(static_cast<double>(ratio)));
      mine.Add(mineAngle);
      library.Add(libraryAngle);
      differences += !Same(mineAngle, libraryAngle);
      ++count;
    }
    Report("angle (float)", mine, library, differences, count);
  }
  {
    Digest mine, library;
    long differences = 0, count = 0;
    for (int i = 0; i < 2000000; ++i) {
      const double s = static_cast<float>(static_cast<double>(random() >> 40) * 0x1p-24);
      const double e = static_cast<float>(static_cast<double>(random() % 20000) / 64.0);
      const auto toFloat = [](double v) { return static_cast<float>(v); };
      const float minePower = exact::PowThen(s, e, toFloat);
      const float libraryPower = toFloat(std::pow(s, e));
      mine.Add(minePower);
      library.Add(libraryPower);
      differences += !Same(minePower, libraryPower);
      ++count;
    }
    Report("highlight power (float)", mine, library, differences, count);
  }
  {
    Digest mineAtan, libraryAtan, minePow, libraryPow;
    long atanDifferences = 0, powDifferences = 0;
    const long count = 200000;
    for (long i = 0; i < count; ++i) {
      const double x = static_cast<double>(UnitFloat(random)) / static_cast<double>(UnitFloat(random));
      const double a = exact::Atan(x), la = std::atan(x);
      mineAtan.Add(a);
      libraryAtan.Add(la);
      atanDifferences += !Same(a, la);
      const double s = static_cast<double>(random() >> 11) * 0x1p-53;
      const double e = static_cast<double>(random() % 100000) / 256.0;
      const double p = exact::Pow(s, e), lp = std::pow(s, e);
      minePow.Add(p);
      libraryPow.Add(lp);
      powDifferences += !Same(p, lp);
    }
    Report("atan (double)", mineAtan, libraryAtan, atanDifferences, count);
    Report("pow (double)", minePow, libraryPow, powDifferences, count);
  }
  return 0;
}
