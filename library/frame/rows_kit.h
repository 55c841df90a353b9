// Rows the families write alike, each standing for the container kit's own
// rows (frame/container_kit.h).
//
//   QZ_ARRAY_ROWS(ROW, SETS, NAME, TYPE, DIRECTION, DESCRIPTION [, EXTERNALS_MAP])
//       an array registered right after its internal index sets, which
//       follow it in class order: the array declared (DECLARE) at its place,
//       its sets QZ_<NAME>_SET<k> registered (MEMBER, no description), then
//       the array under NAME (REGISTER, with the rest of the row). SETS names
//       the sets: SET1 or SET2 (one integer set), SET1_SET2 (two),
//       STRING_SET1 or STRING_SET1_SET2 (string sets). TYPE is written
//       without commas, as in a MEMBER row.
#pragma once

// clang-format off
#define QZ_ARRAY_ROWS(ROW, SETS, NAME, TYPE, ...) \
  ROW(DECLARE, TYPE NAME;)                        \
  QZ_ARRAY_SETS_##SETS(ROW, NAME)                 \
  ROW(REGISTER, NAME, __VA_ARGS__)

#define QZ_ARRAY_SET_ROW(ROW, NAME, K, KIND) ROW(MEMBER, QZ_##NAME##_SET##K, KIND, 0, nullptr)
#define QZ_ARRAY_SETS_SET1(ROW, NAME) QZ_ARRAY_SET_ROW(ROW, NAME, 1, QZ_INTEGERSET)
#define QZ_ARRAY_SETS_SET2(ROW, NAME) QZ_ARRAY_SET_ROW(ROW, NAME, 2, QZ_INTEGERSET)
#define QZ_ARRAY_SETS_SET1_SET2(ROW, NAME) \
  QZ_ARRAY_SETS_SET1(ROW, NAME) QZ_ARRAY_SETS_SET2(ROW, NAME)
#define QZ_ARRAY_SETS_STRING_SET1(ROW, NAME) QZ_ARRAY_SET_ROW(ROW, NAME, 1, QZ_STRINGSET)
#define QZ_ARRAY_SETS_STRING_SET1_SET2(ROW, NAME) \
  QZ_ARRAY_SETS_STRING_SET1(ROW, NAME) QZ_ARRAY_SET_ROW(ROW, NAME, 2, QZ_STRINGSET)
// clang-format on
