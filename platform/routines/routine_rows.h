// The argument lists of the routines, read from the plug-in's table of
// procedure declarations: a routine library knows its own argument lists.
// One row per declaration; an entry that several declarations name serves
// all of them (they have the same list).
#pragma once

namespace qzr {

inline constexpr int kMaxArguments = 32;
inline constexpr int kRowCount = 174;

#define QZR_UNPAREN(...) __VA_ARGS__
#define QZR_LIST_yes true
#define QZR_LIST_no false

enum class Row : int {
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, FLAGS, TYPES, \
                     DIMENSIONS, VARIABLE)                                                         \
  NAME,
#include "procedures/procedures.def"
  kCount
};
static_assert(static_cast<int>(Row::kCount) == kRowCount, "one row per procedure declaration");

constexpr bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameTextNoCase(const char* a, const char* b) {
  while (*a != '\0' && LowerChar(*a) == LowerChar(*b)) {
    ++a;
    ++b;
  }
  return LowerChar(*a) == LowerChar(*b);
}

constexpr bool ContainsWord(const char* text, const char* word) {
  for (const char* start = text; *start != '\0'; ++start) {
    const char* t = start;
    const char* w = word;
    while (*w != '\0' && *t == *w) {
      ++t;
      ++w;
    }
    if (*w == '\0') return true;
  }
  return false;
}

// One routine's argument list.
struct RowShape {
  const char* name;     // the declaration, without QZProc_
  const char* library;  // as the declaration names it
  const char* entry;
  char form;            // 'F' Fortran form, 'C' C form
  int level;            // compatibility level: 1, 2 (fourteen arguments) or 4 (sixteen)
  bool list;            // the declaration works on a component list
  int nIn;
  int nOut;
  bool derivatives;     // the declaration asks its routine for derivatives
  bool constructed;     // some model constructs the declaration
  unsigned char types[kMaxArguments];  // 2 integer, 4 real, 5 text (40 bytes)
  unsigned char dims[kMaxArguments];   // 0 scalar, 1 to 3 array

  int Base() const { return form == 'C' ? 0 : 1; }
};

inline constexpr RowShape kRows[] = {
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, FLAGS, TYPES, \
                     DIMENSIONS, VARIABLE)                                                         \
  RowShape{#NAME,                                                                                  \
           #LIBRARY,                                                                               \
           ENTRY,                                                                                  \
           #FORM[0],                                                                               \
           COMPAT,                                                                                 \
           QZR_LIST_##LIST,                                                                        \
           IN,                                                                                     \
           OUT,                                                                                    \
           ContainsWord(#FLAGS, "ReturnsDerivatives"),                                             \
           (MODE) != NOT_CONSTRUCTED,                                                              \
           {QZR_UNPAREN TYPES},                                                                    \
           {QZR_UNPAREN DIMENSIONS}},
#include "procedures/procedures.def"
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kRowCount, "one shape per row");

constexpr const RowShape& ShapeOf(Row row) { return kRows[static_cast<int>(row)]; }

// True when an earlier row of the same library (names compared without
// regard to case) names the same entry.
constexpr bool RepeatsEntry(int row) {
  for (int i = 0; i < row; ++i) {
    if (SameText(kRows[i].entry, kRows[row].entry) &&
        SameTextNoCase(kRows[i].library, kRows[row].library)) {
      return true;
    }
  }
  return false;
}

// Rows whose entry an earlier row of the same library already names. The
// entry is defined once, by the first row; RepeatsEntry checks this list.
#define QZR_PROBE ~, 1
#define QZR_REPEAT_PENTH_MOL_SOL QZR_PROBE
#define QZR_REPEAT_PDENS_MOL_SOL QZR_PROBE
#define QZR_REPEAT_PGIBB_MOL_SOL QZR_PROBE
// 1 when NAME is in the list above, else 0.
#define QZR_SECOND(a, b, ...) b
#define QZR_SECOND_OF(...) QZR_SECOND(__VA_ARGS__)
#define QZR_IS_REPEAT(NAME) QZR_SECOND_OF(QZR_REPEAT_##NAME, 0, ~)

inline constexpr bool kRepeatMarked[] = {
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, FLAGS, TYPES, \
                     DIMENSIONS, VARIABLE)                                                         \
  QZR_IS_REPEAT(NAME) == 1,
#include "procedures/procedures.def"
};

constexpr bool SameShape(const RowShape& a, const RowShape& b) {
  if (a.form != b.form || a.level != b.level || a.nIn != b.nIn || a.nOut != b.nOut) return false;
  for (int i = 0; i < kMaxArguments; ++i) {
    if (a.types[i] != b.types[i] || a.dims[i] != b.dims[i]) return false;
  }
  return true;
}

// Every row fits the fixed tables; the repeat list is exactly the rows that
// repeat an entry, and each serves the same argument list as the first.
constexpr bool RowsConsistent() {
  for (int row = 0; row < kRowCount; ++row) {
    const RowShape& shape = kRows[row];
    if (shape.nIn < 0 || shape.nOut < 1 || shape.nIn + shape.nOut > kMaxArguments) return false;
    if (kRepeatMarked[row] != RepeatsEntry(row)) return false;
    for (int i = 0; i < row && kRepeatMarked[row]; ++i) {
      if (SameText(kRows[i].entry, shape.entry) && !SameShape(kRows[i], shape)) return false;
    }
  }
  return true;
}
static_assert(RowsConsistent(), "argument lists and the repeat list agree with procedures.def");

}  // namespace qzr
