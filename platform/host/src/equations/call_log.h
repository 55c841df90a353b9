// The call log as the equation operations reach it.
#pragma once

#include "zebexp/log.h"

namespace zebexp {

// The call log, reached once per token while a pattern registers; the
// host's alone.
__attribute__((visibility("hidden"), always_inline)) inline CallLog& EquationLog() {
  static CallLog& log = CallLog::Get();
  return log;
}

}  // namespace zebexp
