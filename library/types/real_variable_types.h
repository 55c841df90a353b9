// The library's 189 real-variable types, one class per row of
// real_variable_types.def. A type holds no data: it contributes its virtual
// table, whose default operations the host reads when it initialises a
// variable of the type.
#pragma once

#include "export.h"
#include "types/value_type_macros.h"
#include "zebexp/vars.h"

#define QZ_REAL_VARIABLE(GROUP, NAME, BASE, VALUE, LOWER, UPPER, QUANTITY, UNIT, ROW, COL, SCALE) \
  class QZ_EXPORT QZ_##NAME : public BASE {                                                       \
    QZ_VT_CLASS_COMMON(NAME)                                                                      \
    QZ_VT_DECLARE(QZ_VT_FIELD(value, VALUE), QZ_Value* QZ_DefaultVALUE() const override;)         \
    QZ_VT_DECLARE(QZ_VT_FIELD(lower, LOWER), QZ_Value* QZ_DefaultLOWER() const override;)         \
    QZ_VT_DECLARE(QZ_VT_FIELD(upper, UPPER), QZ_Value* QZ_DefaultUPPER() const override;)         \
    QZ_VT_DECLARE(QZ_VT_FIELD(quantity, QUANTITY),                                                \
                  QZ_Value* QZ_DefaultPHYSICALQUANTITY() const override;)                         \
    QZ_VT_DECLARE(QZ_VT_FIELD(unit, UNIT), QZ_Value* QZ_DefaultBASEUOMNAME() const override;)     \
    QZ_VT_DECLARE(QZ_VT_FIELD(row, ROW), int QZ_PQRow() const override;)                          \
    QZ_VT_DECLARE(QZ_VT_FIELD(col, COL), int QZ_PQCol() const override;)                          \
    QZ_VT_DECLARE(QZ_VT_FIELD(scale, SCALE), QZ_Value* QZ_DefaultSCALE() const override;)         \
  };
#include "types/real_variable_types.def"

namespace qz {
constexpr int kRealVariableTypes = 189;
constexpr int kRealVariableTypesOnTheHostRoot = 102;
}  // namespace qz
