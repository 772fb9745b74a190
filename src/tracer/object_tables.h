// How many records of a scene table the tracer may read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tracer {

// Tables are indexed from 1 (element 0 unused). BuildScene sizes every table
// from its count; a count that does not match its table (a scene put
// together by hand) is held to the records that exist, so no read leaves the
// table.
template <typename Record>
int RecordCount(const std::vector<Record>& table, std::int16_t count) {
  const int records = static_cast<int>(table.size()) - 1;
  return std::clamp(static_cast<int>(count), 0, std::max(records, 0));
}

}  // namespace tracer
