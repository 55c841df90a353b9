// The library's 91 option types, one class per row of option_types.def. A
// type holds no data: it contributes its virtual table, whose default value
// and valid values the host reads when it initialises a parameter of the
// type.
#pragma once

#include "export.h"
#include "types/value_type_macros.h"
#include "zebexp/vars.h"

#define QZ_OPTION_TYPE(NAME, VALUE, VALID)                                                \
  class QZ_EXPORT QZ_##NAME : public QZ_STRINGPARAMETER {                                 \
    QZ_VT_CLASS_COMMON(NAME)                                                              \
    QZ_VT_DECLARE(QZ_VT_FIELD(value, VALUE), QZ_Value* QZ_DefaultVALUE() const override;) \
    QZ_VT_DECLARE(QZ_VT_FIELD(valid, VALID), QZ_Value* QZ_DefaultVALID() const override;) \
  };
#include "types/option_types.def"

namespace qz {
constexpr int kOptionTypes = 91;
}  // namespace qz
