// The library's 93 container types as a table for tests: name, factory (the
// 78 top-level types; null for a port), a plain constructor, and a reader of
// the type's own level's group base.
#pragma once

#include <cstring>

#include "catalog/container_types.h"

#define QZ_MODEL(NAME, BASE) extern "C" QZ_ModelType* NAME##Factory();
#define QZ_STRUCTURE(NAME, BASE) QZ_MODEL(NAME, BASE)
#include "catalog/container_types.def"

namespace qztest {

struct TypeRow {
  const char* name;
  QZ_ModelType* (*factory)();  // null for a port
  // Constructed with its build enabled and no container, as the factory
  // does, but without a reference; destroyed with delete.
  QZ_ModelType* (*make)();
  int (*groupBase)(const QZ_ModelType&);
};

#define QZ_TEST_TYPE_ROW(NAME, FACTORY)                                            \
  {#NAME, FACTORY, []() -> QZ_ModelType* { return new QZ_##NAME(true, nullptr); }, \
   [](const QZ_ModelType& m) { return static_cast<const QZ_##NAME&>(m).m_groupBase; }},
#define QZ_MODEL(NAME, BASE) QZ_TEST_TYPE_ROW(NAME, &NAME##Factory)
#define QZ_STRUCTURE(NAME, BASE) QZ_TEST_TYPE_ROW(NAME, &NAME##Factory)
#define QZ_PORT(NAME, BASE) QZ_TEST_TYPE_ROW(NAME, nullptr)
inline const TypeRow kTypeRows[] = {
#include "catalog/container_types.def"
};
#undef QZ_TEST_TYPE_ROW

// The row of the type of that name, or null.
inline const TypeRow* FindType(const char* name) {
  for (const TypeRow& row : kTypeRows)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

}  // namespace qztest
