// The members of the value types, generated from the rows of the tables.
// Only the translation units that define the types include this.
#pragma once

#include <type_traits>

#include "types/value_type_macros.h"
#include "zebexp/values.h"

// Constructor, destructor and assignment. The base is built without
// initialisation; the most derived type initialises once, when asked, with
// its own virtual table in place, so the host reads its own defaults.
#define QZ_VT_DEFINE_COMMON(NAME, BASE, INITIALISE)         \
  QZ_##NAME::QZ_##NAME(bool init) : BASE(false) {           \
    if (init) INITIALISE();                                 \
  }                                                         \
  QZ_##NAME::~QZ_##NAME() = default;                        \
  QZ_##NAME& QZ_##NAME::operator=(const QZ_##NAME& other) { \
    BASE::operator=(other);                                 \
    return *this;                                           \
  }

#define QZ_VT_STRING(...) QZ_VT_STRING_I(__VA_ARGS__)
#define QZ_VT_STRING_I(...) #__VA_ARGS__

// QZ_VT_DEFINE(KIND, NAME, OP, CELL): the override OP of QZ_NAME, built by
// KIND from the cell's value, when the cell overrides; nothing for a dash.
#define QZ_VT_DEFINE(KIND, NAME, OP, CELL) QZ_VT_IF(CELL)(KIND(NAME, OP, QZ_VT_UNPAREN CELL))

// A value default is one function-local object, built on the first call and
// returned by every call after, to every instance. The host only reads it.
#define QZ_VT_REAL(NAME, OP, X)                                           \
  QZ_Value* QZ_##NAME::OP() const {                                       \
    static_assert(std::is_same<decltype(X), double>::value,               \
                  "QZ_" #NAME "::" #OP ": not a real: " QZ_VT_STRING(X)); \
    static QZ_Value Default(X, 0u);                                       \
    return &Default;                                                      \
  }
#define QZ_VT_INTEGER(NAME, OP, X)                                            \
  QZ_Value* QZ_##NAME::OP() const {                                           \
    static_assert(std::is_same<decltype(X), int>::value,                      \
                  "QZ_" #NAME "::" #OP ": not an integer: " QZ_VT_STRING(X)); \
    static QZ_Value Default(X, 0u);                                           \
    return &Default;                                                          \
  }
#define QZ_VT_TEXT(NAME, OP, X)                               \
  QZ_Value* QZ_##NAME::OP() const {                           \
    static QZ_Value Default(static_cast<const char*>(X), 0u); \
    return &Default;                                          \
  }
// The valid values: the text set first, then the value made from it; each
// is built on its own.
#define QZ_VT_VALID(NAME, OP, X)                              \
  QZ_Value* QZ_##NAME::OP() const {                           \
    static QZ_StrSetValue Value(static_cast<const char*>(X)); \
    static QZ_Value Default(Value, 0u);                       \
    return &Default;                                          \
  }
// Row, column and description keep no object: they are constants.
#define QZ_VT_CONSTANT(NAME, OP, X)                                           \
  int QZ_##NAME::OP() const {                                                 \
    static_assert(std::is_same<decltype(X), int>::value,                      \
                  "QZ_" #NAME "::" #OP ": not an integer: " QZ_VT_STRING(X)); \
    return X;                                                                 \
  }
#define QZ_VT_CONSTANT_TEXT(NAME, OP, X) \
  const char* QZ_##NAME::OP() const { return X; }

#define QZ_VT_DEFINE_REAL_VARIABLE(NAME, BASE, VALUE, LOWER, UPPER, QUANTITY, UNIT, ROW, COL, \
                                   SCALE)                                                     \
  QZ_VT_DEFINE_COMMON(NAME, BASE, QZ_Variable::InitializeSystemAttributes)                    \
  QZ_VT_DEFINE(QZ_VT_REAL, NAME, QZ_DefaultVALUE, QZ_VT_FIELD(value, VALUE))                  \
  QZ_VT_DEFINE(QZ_VT_REAL, NAME, QZ_DefaultLOWER, QZ_VT_FIELD(lower, LOWER))                  \
  QZ_VT_DEFINE(QZ_VT_REAL, NAME, QZ_DefaultUPPER, QZ_VT_FIELD(upper, UPPER))                  \
  QZ_VT_DEFINE(QZ_VT_TEXT, NAME, QZ_DefaultPHYSICALQUANTITY, QZ_VT_FIELD(quantity, QUANTITY)) \
  QZ_VT_DEFINE(QZ_VT_TEXT, NAME, QZ_DefaultBASEUOMNAME, QZ_VT_FIELD(unit, UNIT))              \
  QZ_VT_DEFINE(QZ_VT_CONSTANT, NAME, QZ_PQRow, QZ_VT_FIELD(row, ROW))                         \
  QZ_VT_DEFINE(QZ_VT_CONSTANT, NAME, QZ_PQCol, QZ_VT_FIELD(col, COL))                         \
  QZ_VT_DEFINE(QZ_VT_REAL, NAME, QZ_DefaultSCALE, QZ_VT_FIELD(scale, SCALE))

#define QZ_VT_DEFINE_OPTION(NAME, VALUE, VALID)                                                 \
  QZ_VT_DEFINE_COMMON(NAME, QZ_STRINGPARAMETER, QZ_STRINGPARAMETER::InitializeSystemAttributes) \
  QZ_VT_DEFINE(QZ_VT_TEXT, NAME, QZ_DefaultVALUE, QZ_VT_FIELD(value, VALUE))                    \
  QZ_VT_DEFINE(QZ_VT_VALID, NAME, QZ_DefaultVALID, QZ_VT_FIELD(valid, VALID))

#define QZ_VT_DEFINE_REAL_PARAMETER(NAME, BASE, VALUE, LOWER, UPPER, QUANTITY, UNIT, ROW, COL, \
                                    DESCRIPTION)                                               \
  QZ_VT_DEFINE_COMMON(NAME, BASE, QZ_REALPARAMETER::InitializeSystemAttributes)                \
  QZ_VT_DEFINE(QZ_VT_CONSTANT_TEXT, NAME, QZ_DefaultDESCRIPTION,                               \
               QZ_VT_FIELD(description, DESCRIPTION))                                          \
  QZ_VT_DEFINE(QZ_VT_REAL, NAME, QZ_DefaultVALUE, QZ_VT_FIELD(value, VALUE))                   \
  QZ_VT_DEFINE(QZ_VT_REAL, NAME, QZ_DefaultLOWER, QZ_VT_FIELD(lower, LOWER))                   \
  QZ_VT_DEFINE(QZ_VT_REAL, NAME, QZ_DefaultUPPER, QZ_VT_FIELD(upper, UPPER))                   \
  QZ_VT_DEFINE(QZ_VT_TEXT, NAME, QZ_DefaultPHYSICALQUANTITY, QZ_VT_FIELD(quantity, QUANTITY))  \
  QZ_VT_DEFINE(QZ_VT_TEXT, NAME, QZ_DefaultBASEUOMNAME, QZ_VT_FIELD(unit, UNIT))               \
  QZ_VT_DEFINE(QZ_VT_CONSTANT, NAME, QZ_PQRow, QZ_VT_FIELD(row, ROW))                          \
  QZ_VT_DEFINE(QZ_VT_CONSTANT, NAME, QZ_PQCol, QZ_VT_FIELD(col, COL))

#define QZ_VT_DEFINE_INTEGER_PARAMETER(NAME, BASE, VALUE, LOWER, UPPER)            \
  QZ_VT_DEFINE_COMMON(NAME, BASE, QZ_INTEGERPARAMETER::InitializeSystemAttributes) \
  QZ_VT_DEFINE(QZ_VT_INTEGER, NAME, QZ_DefaultVALUE, QZ_VT_FIELD(value, VALUE))    \
  QZ_VT_DEFINE(QZ_VT_INTEGER, NAME, QZ_DefaultLOWER, QZ_VT_FIELD(lower, LOWER))    \
  QZ_VT_DEFINE(QZ_VT_INTEGER, NAME, QZ_DefaultUPPER, QZ_VT_FIELD(upper, UPPER))
