// The checks of the fuzz targets. A failed check throws: uncaught, it ends a
// fuzzing run as a crash with its message; the corpus test reports it as a
// failure naming the input.
#pragma once

#include <stdexcept>
#include <string>

namespace fuzz {

struct CheckFailed : std::logic_error {
  using std::logic_error::logic_error;
};

inline void Check(bool holds, const char* what) {
  if (!holds) throw CheckFailed(what);
}

[[noreturn]] inline void Fail(const std::string& what) { throw CheckFailed(what); }

}  // namespace fuzz
