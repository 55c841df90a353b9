// The rows of the four value-type tables as data for the tests: each type's
// name, base and family, how to make an object of it and of its base, and
// which defaults its row overrides.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "types/value_types.h"

namespace qztest {

enum Family { kRealVariable, kOption, kRealParameter, kIntegerParameter };

// The defaults a row can override, in the order of the tables' columns.
enum Op {
  kValue,
  kLower,
  kUpper,
  kQuantity,
  kUnit,
  kRow,
  kCol,
  kScale,
  kDescription,
  kValid,
  kOps
};
inline const char* const kOpNames[kOps] = {"value", "lower", "upper", "quantity",    "unit",
                                           "row",   "col",   "scale", "description", "valid"};

struct TypeRow {
  const char* name;  // without the QZ_ prefix
  const char* base;  // the class
  Family family;
  QZ_VarParam* (*make)(bool init);
  QZ_VarParam* (*makeBase)();  // the base, built without initialisation
  bool overrides[kOps];
};

#define QZ_T_OV(FIELD, CELL) (QZ_VT_OVERRIDES(QZ_VT_FIELD(FIELD, CELL)) != 0)
#define QZ_T_MAKERS(NAME, BASE)                                  \
  [](bool init) -> QZ_VarParam* { return new QZ_##NAME(init); }, \
      []() -> QZ_VarParam* { return new BASE(false); }

// clang-format off
inline const std::vector<TypeRow>& Rows() {
  static const std::vector<TypeRow> rows = {
#define QZ_REAL_VARIABLE(GROUP, NAME, BASE, V, LO, UP, PQ, UOM, ROW, COL, SC)                     \
  {#NAME, #BASE, kRealVariable, QZ_T_MAKERS(NAME, BASE),                                          \
   {QZ_T_OV(value, V), QZ_T_OV(lower, LO), QZ_T_OV(upper, UP), QZ_T_OV(quantity, PQ),             \
    QZ_T_OV(unit, UOM), QZ_T_OV(row, ROW), QZ_T_OV(col, COL), QZ_T_OV(scale, SC), false, false}},
#include "types/real_variable_types.def"
#define QZ_OPTION_TYPE(NAME, V, VALID)                                                            \
  {#NAME, "QZ_STRINGPARAMETER", kOption, QZ_T_MAKERS(NAME, QZ_STRINGPARAMETER),                   \
   {QZ_T_OV(value, V), false, false, false, false, false, false, false, false,                    \
    QZ_T_OV(valid, VALID)}},
#include "types/option_types.def"
#define QZ_REAL_PARAMETER(NAME, BASE, V, LO, UP, PQ, UOM, ROW, COL, D)                            \
  {#NAME, #BASE, kRealParameter, QZ_T_MAKERS(NAME, BASE),                                         \
   {QZ_T_OV(value, V), QZ_T_OV(lower, LO), QZ_T_OV(upper, UP), QZ_T_OV(quantity, PQ),             \
    QZ_T_OV(unit, UOM), QZ_T_OV(row, ROW), QZ_T_OV(col, COL), false, QZ_T_OV(description, D),     \
    false}},
#include "types/real_parameter_types.def"
#define QZ_INTEGER_PARAMETER(NAME, BASE, V, LO, UP)                                               \
  {#NAME, #BASE, kIntegerParameter, QZ_T_MAKERS(NAME, BASE),                                      \
   {QZ_T_OV(value, V), QZ_T_OV(lower, LO), QZ_T_OV(upper, UP), false, false, false, false, false, \
    false, false}},
#include "types/integer_parameter_types.def"
  };
  return rows;
}
// clang-format on

#undef QZ_T_OV
#undef QZ_T_MAKERS

inline const TypeRow* FindRow(const char* name) {
  for (const TypeRow& row : Rows())
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

// The value object a default operation answers with, through the object's
// virtual table; null for operations the object's kind does not have, and
// for row, column and description, which are constants.
inline const QZ_Value* DefaultOf(const QZ_VarParam& object, Op op) {
  const auto* variable = dynamic_cast<const QZ_Variable*>(&object);
  const auto* real = dynamic_cast<const QZ_REALPARAMETER*>(&object);
  const auto* integer = dynamic_cast<const QZ_INTEGERPARAMETER*>(&object);
  const auto* option = dynamic_cast<const QZ_STRINGPARAMETER*>(&object);
  switch (op) {
    case kValue:
      return object.QZ_DefaultVALUE();
    case kLower:
      return variable  ? variable->QZ_DefaultLOWER()
             : real    ? real->QZ_DefaultLOWER()
             : integer ? integer->QZ_DefaultLOWER()
                       : nullptr;
    case kUpper:
      return variable  ? variable->QZ_DefaultUPPER()
             : real    ? real->QZ_DefaultUPPER()
             : integer ? integer->QZ_DefaultUPPER()
                       : nullptr;
    case kQuantity:
      return variable ? variable->QZ_DefaultPHYSICALQUANTITY()
             : real   ? real->QZ_DefaultPHYSICALQUANTITY()
                      : nullptr;
    case kUnit:
      return variable ? variable->QZ_DefaultBASEUOMNAME()
             : real   ? real->QZ_DefaultBASEUOMNAME()
                      : nullptr;
    case kScale:
      return variable ? variable->QZ_DefaultSCALE() : nullptr;
    case kValid:
      return option ? option->QZ_DefaultVALID() : nullptr;
    default:
      return nullptr;
  }
}

// A real as the tables write it: the shortest decimal that reads back to the
// same double, with ".0" on whole numbers and an exponent outside 1e-4..1e16.
inline std::string Repr(double x) {
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  const char* e = std::strchr(buf, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  if (x != 0.0 && (exponent < -4 || exponent >= 16)) return buf;
  std::string mantissa(buf, e ? static_cast<std::size_t>(e - buf) : std::strlen(buf));
  const std::size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  const int places = decimals - exponent > 0 ? decimals - exponent : 0;
  std::snprintf(buf, sizeof buf, "%.*f", places, x);
  std::string out = buf;
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

// A value as the tables write it: a real, "int 0", a quoted text, or a set of
// quoted texts in braces; "(none)" for no value.
inline std::string Render(const YWValue& value) {
  if (value.IsSet()) {
    std::string out = "{";
    for (int i = 0; i < value.SetSize(); ++i) {
      if (i > 0) out += ", ";
      out += std::string("\"") + value.String(i) + "\"";
    }
    return out + "}";
  }
  switch (value.ValueType()) {
    case YWValue::kReal:
      return Repr(value.Real());
    case YWValue::kInteger:
      return "int " + std::to_string(value.Integer());
    case YWValue::kText:
      return std::string("\"") + value.String() + "\"";
    case YWValue::kEmpty:
      return "(none)";
    default:
      return "type " + std::to_string(value.ValueType());
  }
}

}  // namespace qztest
