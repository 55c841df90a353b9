// One call of a routine, as its entry received it: the argument list read
// against the routine's own shape, the derivative block and the failure
// codes. Every entry of every routine library goes through Serve14 or
// Serve16.
#pragma once

#include "routine_rows.h"

namespace qzr {

// Failure flag values. The flag is 1 when the entry is called.
enum Failure : int {
  kOk = 0,
  kNotComputed = 1,    // the stand-in does not compute this routine
  kBadArguments = 2,   // null addresses, offsets below the base, bad sizes,
                       // derivative extents that disagree, unknown call type
  kBadComponents = 3,  // no or unknown component list, unknown component,
                       // array length other than the list's
  kOutOfRange = 4,     // input outside the model's domain (non-positive
                       // pressure, temperature out of range, bad composition,
                       // not-a-number ...)
  kNoSolution = 5,     // no root in the searched range, or no convergence
  kNoDerivatives = 6,  // derivatives asked of a routine that gives none
};

inline constexpr int kMaxDimensionSize = 1 << 20;
inline constexpr long kMaxElements = 1L << 24;

// One argument: where its elements lie and how many there are.
class Argument {
 public:
  int type = 0;
  int rank = 0;
  int dim[3] = {0, 0, 0};
  long count = 0;
  unsigned char* data = nullptr;   // first element (after the C form's text table)
  unsigned char* table = nullptr;  // C form text arrays: the address table

  double Real(long e) const;
  int Integer(long e) const;
  // The text of element e without trailing blanks, at most 40 characters,
  // into out (41 bytes).
  void Text(long e, char* out) const;
  void SetReal(long e, double value) const;
};

// Where derivatives go: entry (output element, input element).
class DerivativeSink {
 public:
  // Zeroes every entry of the block.
  void Clear() const;
  // Stores one derivative; a pair the block does not hold is dropped.
  void Set(int outElement, int inElement, double value) const;

  double* block = nullptr;
  long count = 0;
  int inElements = 0;
  const int* rows = nullptr;  // level 4 index lists (1-based), or null:
  const int* cols = nullptr;  // then output by output, input fastest
};

struct Call {
  const RowShape* shape = nullptr;
  Argument in[kMaxArguments];
  Argument out[kMaxArguments];
  long inFirst[kMaxArguments] = {};   // element number of each input's first element
  long outFirst[kMaxArguments] = {};  // same for the outputs
  long inElements = 0;
  long outElements = 0;
  int callType = 0;
  int listId = 0;  // the host integer: the component list the call works on
  DerivativeSink derivatives;

  bool WantsDerivatives() const { return callType == 4; }
};

// Why the running call fails, where its flag alone does not say: a text
// (printf-style) the library keeps until its next call and the host reads
// through QZR_FailureReason. Every entry call starts without one.
void Explain(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The reason given so far in the running call, "" for none.
const char* Explanation();

// A routine of the stand-in: fills the outputs (and, for call type 4, the
// derivatives) and returns kOk, or returns a failure and leaves them alone.
using Compute = int (*)(const Call&);

// Default: the routine does not compute. Computing routines specialise this
// (computing.def).
template <Row R>
inline constexpr Compute kCompute = nullptr;
template <Row R>
inline constexpr bool kComputesDerivatives = false;

void Serve14(Row row, Compute compute, bool derivatives, const char* entry, double* a1, int* a2,
             double* a3, int* a4, int* a5, int* a6, int* a7, int* a8, double* a9, int* a10,
             double* a11, int* a12, int* a13, int* a14);
void Serve16(Row row, Compute compute, bool derivatives, const char* entry, int* a1, double* a2,
             int* a3, double* a4, int* a5, int* a6, int* a7, int* a8, double* a9, int* a10,
             int* a11, int* a12, int* a13, int* a14, double* a15, int* a16);

}  // namespace qzr
