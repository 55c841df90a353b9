// Long sweeps in the sanitizer build's run. There a case costs ten to
// thirty times what it costs optimised, so CTest sets QZ_SWEEP=sample for
// that run's tests (tests/CMakeLists.txt) and a sweep that asks Sampled()
// runs a sample of its cases; the optimised build's run, and a test run by
// hand, take every case. Each sweep says in its comment what the sample
// keeps: always its first and its last case, and every kind of case.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qztest {

inline bool Sampled() {
  const char* sweep = std::getenv("QZ_SWEEP");
  return sweep != nullptr && std::strcmp(sweep, "sample") == 0;
}

// The step of a sweep over "the nth allocation fails" (n = 1, 1 + step,
// ...), which runs until the armed failure is no longer met: every n, or
// in a sampled run every third (the 1st, 4th, 7th, ...) and still the run
// that gets through.
inline std::uint64_t FailureStep() { return Sampled() ? 3 : 1; }

}  // namespace qztest
