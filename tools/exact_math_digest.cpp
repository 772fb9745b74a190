// Prints digests of the program's own math functions over a fixed set of
// inputs (the table angles, millions of highlight powers and direction
// angles as the tracer rounds them), and how often this platform's C
// library differs from them; and a digest of decimal numbers read as the
// scene reader reads them (from_chars where the standard library has it for
// floating point, strtof and strtod where not). Built natively and for
// WebAssembly by tools/exact-math-web-check.sh, which requires the "exact"
// and "reading" lines to match.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

#include "exact_math/exact_math.h"

namespace {

namespace exact = exact_math;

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

void Report(const char* name, const Digest& exactDigest, const Digest& libraryDigest,
            long differences, long count) {
  std::printf("exact   %-22s %016llx\n", name, static_cast<unsigned long long>(exactDigest.hash));
  std::printf("library %-22s %016llx  differs on %ld of %ld\n", name,
              static_cast<unsigned long long>(libraryDigest.hash), differences, count);
}

// A float in [-1, 1) on a 2^-23 grid, from the raw generator (whose
// sequence the C++ standard fixes, unlike its distributions).
float UnitFloat(std::mt19937_64& random) {
  return static_cast<float>(static_cast<double>(random() >> 40) * 0x1p-23 - 1);
}

// The text as a T, or NaN for a value out of T's range (an overflow, or an
// underflow to zero from digits that are not all zero).
template <typename T>
T ReadDecimal(const std::string& text) {
#if defined(__cpp_lib_to_chars)
  T value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return std::numeric_limits<T>::quiet_NaN();
  return value;
#else
  T value = 0;
  if constexpr (sizeof(T) == 4) {
    value = std::strtof(text.c_str(), nullptr);
  } else {
    value = std::strtod(text.c_str(), nullptr);
  }
  const std::size_t nonZero = text.find_first_of("123456789");
  const bool zeroDigits = nonZero == std::string::npos || nonZero > text.find_first_of("eE");
  if (std::isinf(value) || (value == 0 && !zeroDigits)) return std::numeric_limits<T>::quiet_NaN();
  return value;
#endif
}

// Decimal numbers as a scene holds them: digits with a point somewhere, and
// an exponent reaching beyond the range of the type.
std::string RandomDecimal(std::mt19937_64& random, int exponentRange) {
  std::string text;
  const int digits = 1 + static_cast<int>(random() % 20);
  const int point = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 1));
  for (int i = 0; i < digits; ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + random() % 10);
  }
  if (random() % 4 != 0) {
    const int exponent =
        static_cast<int>(random() % static_cast<std::uint64_t>(2 * exponentRange + 1)) -
        exponentRange;
    text += 'e' + std::to_string(exponent);
  }
  return text;
}

}  // namespace

int main() {
  const float kPi = 3.141593f;
  {
    Digest mine, library;
    long differences = 0;
    for (int i = 0; i < 256; ++i) {
      const double angle = (2.0 * i) * static_cast<double>(kPi) / 256.0;
      const float s = static_cast<float>(exact::Sin(angle)),
                  c = static_cast<float>(exact::Cos(angle));
      const float ls = static_cast<float>(std::sin(angle)),
                  lc = static_cast<float>(std::cos(angle));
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
      const double x =
          static_cast<double>(UnitFloat(random)) / static_cast<double>(UnitFloat(random));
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
  {
    Digest floats, doubles;
    for (int i = 0; i < 300000; ++i) {
      floats.Add(ReadDecimal<float>(RandomDecimal(random, 50)));
      doubles.Add(ReadDecimal<double>(RandomDecimal(random, 330)));
    }
    std::printf("reading %-22s %016llx\n", "decimal to float",
                static_cast<unsigned long long>(floats.hash));
    std::printf("reading %-22s %016llx\n", "decimal to double",
                static_cast<unsigned long long>(doubles.hash));
  }
  return 0;
}
