// The library's real-parameter types (real_parameter_types.def) and its
// integer-parameter type (integer_parameter_types.def), one class per row.
#pragma once

#include "export.h"
#include "types/value_type_macros.h"
#include "zebexp/vars.h"

// Each cell goes through QZ_VT_FIELD, so an override is declared only where the row gives a value;
// a dash leaves the function inherited from BASE. The arguments are positional and must match the
// columns of the table. Unlike the real-variable rows, these end in a description, returned as
// plain text, and have no scale.
#define QZ_REAL_PARAMETER(NAME, BASE, VALUE, LOWER, UPPER, QUANTITY, UNIT, ROW, COL, DESCRIPTION) \
  class QZ_EXPORT QZ_##NAME : public BASE {                                                       \
    QZ_VT_CLASS_COMMON(NAME)                                                                      \
    QZ_VT_DECLARE(QZ_VT_FIELD(description, DESCRIPTION),                                          \
                  const char* QZ_DefaultDESCRIPTION() const override;)                            \
    QZ_VT_DECLARE(QZ_VT_FIELD(value, VALUE), QZ_Value* QZ_DefaultVALUE() const override;)         \
    QZ_VT_DECLARE(QZ_VT_FIELD(lower, LOWER), QZ_Value* QZ_DefaultLOWER() const override;)         \
    QZ_VT_DECLARE(QZ_VT_FIELD(upper, UPPER), QZ_Value* QZ_DefaultUPPER() const override;)         \
    QZ_VT_DECLARE(QZ_VT_FIELD(quantity, QUANTITY),                                                \
                  QZ_Value* QZ_DefaultPHYSICALQUANTITY() const override;)                         \
    QZ_VT_DECLARE(QZ_VT_FIELD(unit, UNIT), QZ_Value* QZ_DefaultBASEUOMNAME() const override;)     \
    QZ_VT_DECLARE(QZ_VT_FIELD(row, ROW), int QZ_PQRow() const override;)                          \
    QZ_VT_DECLARE(QZ_VT_FIELD(col, COL), int QZ_PQCol() const override;)                          \
  };
#include "types/real_parameter_types.def"

// The same scheme with three fields only: integers have no quantity, unit, row or column here.
#define QZ_INTEGER_PARAMETER(NAME, BASE, VALUE, LOWER, UPPER)                             \
  class QZ_EXPORT QZ_##NAME : public BASE {                                               \
    QZ_VT_CLASS_COMMON(NAME)                                                              \
    QZ_VT_DECLARE(QZ_VT_FIELD(value, VALUE), QZ_Value* QZ_DefaultVALUE() const override;) \
    QZ_VT_DECLARE(QZ_VT_FIELD(lower, LOWER), QZ_Value* QZ_DefaultLOWER() const override;) \
    QZ_VT_DECLARE(QZ_VT_FIELD(upper, UPPER), QZ_Value* QZ_DefaultUPPER() const override;) \
  };
#include "types/integer_parameter_types.def"

namespace qz {
// value_type_counts.cpp compares this with the rows whose BASE is QZ_REALPARAMETER itself, so a
// new row of that kind needs this number raised or the build stops.
constexpr int kRealParameterTypes = 3;
// Checked the same way, against the rows directly on QZ_INTEGERPARAMETER.
constexpr int kIntegerParameterTypes = 1;
}  // namespace qz
