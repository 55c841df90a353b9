// qzhost --value-type: one variable or parameter type made from the
// plug-in's exported class, with the attributes the host initialised it
// with.

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "qzhost.h"
#include "types/value_types.h"
#include "zebexp/render.h"

namespace qzhost {
namespace {

// Value types have no factory: they are made from the plug-in's exported
// classes, one row per row of the type tables.
struct ValueTypeRow {
  const char* name;
  const char* base;
  const char* kind;
  QZ_VarParam* (*make)();
};

#define QZ_VALUE_TYPE_ROW(NAME, BASE, KIND) \
  {#NAME, #BASE, KIND, []() -> QZ_VarParam* { return new QZ_##NAME(true); }},
#define QZ_REAL_VARIABLE(GROUP, NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "real variable")
#define QZ_OPTION_TYPE(NAME, ...) QZ_VALUE_TYPE_ROW(NAME, QZ_STRINGPARAMETER, "option")
#define QZ_REAL_PARAMETER(NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "real parameter")
#define QZ_INTEGER_PARAMETER(NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "integer parameter")
const ValueTypeRow kValueTypes[] = {
#include "types/integer_parameter_types.def"
#include "types/option_types.def"
#include "types/real_parameter_types.def"
#include "types/real_variable_types.def"
};
#undef QZ_VALUE_TYPE_ROW

// By name, without regard to case, with or without the QZ_ prefix.
const ValueTypeRow* FindValueType(const char* name) {
  if (strncasecmp(name, "QZ_", 3) == 0) name += 3;
  for (const ValueTypeRow& row : kValueTypes)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

}  // namespace

// Makes the type as the host does (initialisation enabled) and prints what
// the host read from its defaults. Unknown name: exit code 2.
int ShowValueType(const char* name) {
  const ValueTypeRow* row = FindValueType(name);
  if (row == nullptr) return Refuse(std::string("unknown value type ") + name);
  QZ_VarParam* object = nullptr;
  try {
    object = row->make();
  } catch (const std::bad_alloc&) {
    throw;  // main's one line
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating QZ_%s failed: %s\n", row->name, e.what());
    return kFailed;
  }
  const bool real =
      std::strcmp(row->kind, "real variable") == 0 || std::strcmp(row->kind, "real parameter") == 0;
  const bool option = std::strcmp(row->kind, "option") == 0;
  std::printf("QZ_%s: %s, base %s\n", row->name, row->kind, row->base);
  std::printf("  %-12s %s\n", "value", zebexp::ValueText(object->CurrentValue()).c_str());
  if (!option) {
    std::printf("  %-12s %s\n", "lower", zebexp::ValueText(object->CurrentLower()).c_str());
    std::printf("  %-12s %s\n", "upper", zebexp::ValueText(object->CurrentUpper()).c_str());
  }
  if (real) {
    std::printf("  %-12s %s\n", "quantity", zebexp::ValueText(object->CurrentQuantity()).c_str());
    std::printf("  %-12s %s\n", "unit", zebexp::ValueText(object->CurrentUnit()).c_str());
  }
  std::printf("  %-12s %d/%d\n", "row/column", object->CurrentRow(), object->CurrentColumn());
  if (std::strcmp(row->kind, "real variable") == 0)
    std::printf("  %-12s %s\n", "scale", zebexp::ValueText(object->CurrentScale()).c_str());
  std::printf("  %-12s \"%s\"\n", "description", Escaped(object->CurrentDescription()).c_str());
  if (option)
    std::printf("  %-12s %s\n", "valid", zebexp::ValueText(object->CurrentValidSet()).c_str());
  delete object;
  return 0;
}

}  // namespace qzhost
