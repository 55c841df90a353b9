// The preprocessor vocabulary of the value-type tables (the .def files of
// this folder) and of the code generated from them.
//
// A table row gives one cell per default operation. A cell names its field,
// then either the value the type overrides the operation with, in
// parentheses, or a dash: the type does not override the operation and
// answers with its base's (for a value object, with the base's very object).
//
//   value(0.5)   lower(-1e+30)   quantity("MoleFraction")   row(85)   unit -
//
// The valid values of an option are its members in their stored order,
// valid("No", "Yes"), which becomes the quote-terminated text No"Yes"; or
// valid_null, a set built from a null text (no members). Both override.
#pragma once

#define QZ_VT_CAT(A, B) QZ_VT_CAT_I(A, B)
#define QZ_VT_CAT_I(A, B) A##B

// The cell of field NAME without the field's name: "(x)" or "-". A cell that
// names another field keeps an unknown name, which the counts reject.
#define QZ_VT_FIELD(NAME, CELL) QZ_VT_FIELD_##NAME##_##CELL
#define QZ_VT_FIELD_value_value
#define QZ_VT_FIELD_lower_lower
#define QZ_VT_FIELD_upper_upper
#define QZ_VT_FIELD_quantity_quantity
#define QZ_VT_FIELD_unit_unit
#define QZ_VT_FIELD_row_row
#define QZ_VT_FIELD_col_col
#define QZ_VT_FIELD_scale_scale
#define QZ_VT_FIELD_description_description
#define QZ_VT_FIELD_valid_valid(...) (QZ_VT_QUOTE_TERMINATED(__VA_ARGS__))
#define QZ_VT_FIELD_valid_valid_null (nullptr)

// 1 when a stripped cell overrides (is parenthesised), 0 for the dash.
#define QZ_VT_OVERRIDES(CELL) QZ_VT_SECOND(QZ_VT_PROBE CELL, 0, ~)
#define QZ_VT_PROBE(...) ~, 1
#define QZ_VT_SECOND(...) QZ_VT_SECOND_I(__VA_ARGS__)
#define QZ_VT_SECOND_I(A, B, ...) B

// QZ_VT_IF(CELL)(tokens): the tokens when the cell overrides, else nothing.
#define QZ_VT_IF(CELL) QZ_VT_CAT(QZ_VT_IF_, QZ_VT_OVERRIDES(CELL))
#define QZ_VT_IF_1(...) __VA_ARGS__
#define QZ_VT_IF_0(...)
#define QZ_VT_UNPAREN(...) __VA_ARGS__

// 1 or 0 as an expression; a cell that is neither parenthesised nor a dash
// does not compile.
#define QZ_VT_COUNT(CELL) QZ_VT_CAT(QZ_VT_COUNT_, QZ_VT_OVERRIDES(CELL))(CELL)
#define QZ_VT_COUNT_1(CELL) 1
#define QZ_VT_COUNT_0(CELL) ((CELL 1) * 0)

// The members, each followed by a double quote, as one string literal.
#define QZ_VT_QUOTE_TERMINATED(...) QZ_VT_CAT(QZ_VT_QT_, QZ_VT_NARGS(__VA_ARGS__))(__VA_ARGS__)
#define QZ_VT_NARGS(...)                                                                         \
  QZ_VT_NARGS_I(__VA_ARGS__, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, \
                1, ~)
#define QZ_VT_NARGS_I(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, \
                      _18, _19, _20, N, ...)                                                      \
  N
#define QZ_VT_QT_1(M) M "\""
#define QZ_VT_QT_2(M, ...) M "\"" QZ_VT_QT_1(__VA_ARGS__)
#define QZ_VT_QT_3(M, ...) M "\"" QZ_VT_QT_2(__VA_ARGS__)
#define QZ_VT_QT_4(M, ...) M "\"" QZ_VT_QT_3(__VA_ARGS__)
#define QZ_VT_QT_5(M, ...) M "\"" QZ_VT_QT_4(__VA_ARGS__)
#define QZ_VT_QT_6(M, ...) M "\"" QZ_VT_QT_5(__VA_ARGS__)
#define QZ_VT_QT_7(M, ...) M "\"" QZ_VT_QT_6(__VA_ARGS__)
#define QZ_VT_QT_8(M, ...) M "\"" QZ_VT_QT_7(__VA_ARGS__)
#define QZ_VT_QT_9(M, ...) M "\"" QZ_VT_QT_8(__VA_ARGS__)
#define QZ_VT_QT_10(M, ...) M "\"" QZ_VT_QT_9(__VA_ARGS__)
#define QZ_VT_QT_11(M, ...) M "\"" QZ_VT_QT_10(__VA_ARGS__)
#define QZ_VT_QT_12(M, ...) M "\"" QZ_VT_QT_11(__VA_ARGS__)
#define QZ_VT_QT_13(M, ...) M "\"" QZ_VT_QT_12(__VA_ARGS__)
#define QZ_VT_QT_14(M, ...) M "\"" QZ_VT_QT_13(__VA_ARGS__)
#define QZ_VT_QT_15(M, ...) M "\"" QZ_VT_QT_14(__VA_ARGS__)
#define QZ_VT_QT_16(M, ...) M "\"" QZ_VT_QT_15(__VA_ARGS__)
#define QZ_VT_QT_17(M, ...) M "\"" QZ_VT_QT_16(__VA_ARGS__)
#define QZ_VT_QT_18(M, ...) M "\"" QZ_VT_QT_17(__VA_ARGS__)
#define QZ_VT_QT_19(M, ...) M "\"" QZ_VT_QT_18(__VA_ARGS__)
#define QZ_VT_QT_20(M, ...) M "\"" QZ_VT_QT_19(__VA_ARGS__)

// What every value type declares: the constructor with the initialisation
// flag, destructor, assignment and dereference.
#define QZ_VT_CLASS_COMMON(NAME)                \
 public:                                        \
  explicit QZ_##NAME(bool init = true);         \
  ~QZ_##NAME() override;                        \
  QZ_##NAME& operator=(const QZ_##NAME& other); \
  QZ_##NAME& operator*() { return *this; }

// A declaration that stands only when the cell overrides.
#define QZ_VT_DECLARE(CELL, ...) QZ_VT_IF(CELL)(__VA_ARGS__)
