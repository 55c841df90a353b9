// The polymer stream's summation members (polymer_stream_sums.def), as the
// declarations its body's DECLARE row holds:
//
//   ROW(DECLARE, QZ_POLYMER_SUM_MEMBERS)
//
// Each is public, non-virtual and not const, returns a double and takes the
// iterators its row names.
#pragma once

#include "streams/polymer_stream_sums.def"
#include "zebexp/values.h"

#define QZ_POLYMER_SUM_PARAMETERS_NONE
#define QZ_POLYMER_SUM_PARAMETERS_I QZ_IntegerSetIter& x
#define QZ_POLYMER_SUM_PARAMETERS_S QZ_StringSetIter& x
#define QZ_POLYMER_SUM_PARAMETERS_IS QZ_IntegerSetIter &x, QZ_StringSetIter &y
#define QZ_POLYMER_SUM_DECLARE(NUMBER, ARGUMENTS, ...) \
  double Sigma##NUMBER(QZ_POLYMER_SUM_PARAMETERS_##ARGUMENTS);
#define QZ_POLYMER_SUM_MEMBERS QZ_POLYMER_SUMS(QZ_POLYMER_SUM_DECLARE)
