// CPU time of the calling thread, in seconds: the benchmarks' clock where
// they time by hand (the machine may be shared, so wall time would count
// other processes' work).
#pragma once

#include <ctime>

namespace bench {

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace bench
