// The argument lists of the routines: the rows of the plug-in's table of
// procedure declarations (procedures/procedure_table.h), read as they are. A
// routine library knows its own argument lists; the stand-in takes them from
// the declarations, so a slip in a row shows on both sides alike (README).
// An entry that several declarations name serves all of them (they have the
// same list).
#pragma once

#include "procedures/procedure_table.h"

namespace qzr {

// One routine's argument list, and the declaration it serves, by name.
using RowShape = qz::ProcedureRow;
using Row = qz::ProcedureId;

inline constexpr int kRowCount = qz::kProcedureCount;
inline constexpr int kMaxArguments = 32;
static_assert(kMaxArguments >= qz::kMaxProcedureArgs, "every argument list fits a call");

constexpr const RowShape& ShapeOf(Row row) { return qz::RowOf(row); }

// The offset of an argument's first unit in the calling form's index base:
// 0 in the C form, 1 in the Fortran form.
constexpr int IndexBase(const RowShape& shape) { return shape.form == 'C' ? 0 : 1; }

// The declaration asks its routine for derivatives.
constexpr bool AsksDerivatives(const RowShape& shape) {
  return (shape.flags & qz::kReturnsDerivatives) != 0;
}

constexpr bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr char LowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameTextNoCase(const char* a, const char* b) {
  while (*a != '\0' && LowerChar(*a) == LowerChar(*b)) {
    ++a;
    ++b;
  }
  return LowerChar(*a) == LowerChar(*b);
}

// True when an earlier row of the same library (names compared without
// regard to case) names the same entry.
constexpr bool RepeatsEntry(int row) {
  for (int i = 0; i < row; ++i) {
    if (SameText(qz::kProcedureRows[i].entry, qz::kProcedureRows[row].entry) &&
        SameTextNoCase(qz::kProcedureRows[i].library, qz::kProcedureRows[row].library)) {
      return true;
    }
  }
  return false;
}

// Rows whose entry an earlier row of the same library already names. The
// entry is defined once, by the first row (entries.inc decides this while
// preprocessing, so the list is spelled out); RowsConsistent checks it.
#define QZR_PROBE ~, 1
#define QZR_REPEAT_PENTH_MOL_SOL QZR_PROBE
#define QZR_REPEAT_PDENS_MOL_SOL QZR_PROBE
#define QZR_REPEAT_PGIBB_MOL_SOL QZR_PROBE
// 1 when NAME is in the list above, else 0.
#define QZR_SECOND(a, b, ...) b
#define QZR_SECOND_OF(...) QZR_SECOND(__VA_ARGS__)
#define QZR_IS_REPEAT(NAME) QZR_SECOND_OF(QZR_REPEAT_##NAME, 0, ~)

inline constexpr bool kRepeatMarked[] = {
#define QZ_PROCEDURE(NAME, ...) QZR_IS_REPEAT(NAME) == 1,
#include "procedures/procedures.def"
};
static_assert(sizeof(kRepeatMarked) / sizeof(kRepeatMarked[0]) == kRowCount, "one mark per row");

constexpr bool SameShape(const RowShape& a, const RowShape& b) {
  if (a.form != b.form || a.compat != b.compat || a.nIn != b.nIn || a.nOut != b.nOut) return false;
  for (int i = 0; i < a.nIn + a.nOut; ++i) {
    if (a.iTypes[i] != b.iTypes[i] || a.nDims[i] != b.nDims[i]) return false;
  }
  return true;
}

// Every row fits a call; the repeat list is exactly the rows that repeat an
// entry, and each serves the same argument list as the first.
constexpr bool RowsConsistent() {
  for (int row = 0; row < kRowCount; ++row) {
    const RowShape& shape = qz::kProcedureRows[row];
    if (shape.nIn < 0 || shape.nOut < 1 || shape.nIn + shape.nOut > qz::kMaxProcedureArgs) {
      return false;
    }
    if (kRepeatMarked[row] != RepeatsEntry(row)) return false;
    for (int i = 0; i < row && kRepeatMarked[row]; ++i) {
      if (SameText(qz::kProcedureRows[i].entry, shape.entry) &&
          !SameShape(qz::kProcedureRows[i], shape)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(RowsConsistent(), "argument lists and the repeat list agree with procedures.def");

}  // namespace qzr
