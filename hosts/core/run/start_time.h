#pragma once
// The calendar times a run may start at (--time). The clock reads the start plus the
// time since switch-on, and a run may last as long as the microsecond clock counts
// (2^64 us, some 584,000 years): a start that late or later would carry the calendar
// time past what int64_t holds.

#include <cstdint>
#include <limits>

namespace host {

inline constexpr int64_t kLongestRunS =
    static_cast<int64_t>(std::numeric_limits<uint64_t>::max() / 1'000'000);
inline constexpr int64_t kEarliestStartTimeS = std::numeric_limits<int64_t>::min();
inline constexpr int64_t kLatestStartTimeS = std::numeric_limits<int64_t>::max() - kLongestRunS;

}  // namespace host
