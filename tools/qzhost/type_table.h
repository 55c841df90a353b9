// The library's 93 container types as one table, read from
// catalog/container_types.def, for the command-line host and the tests: each
// type's name and kind, its entry point (the 78 top-level types; null for a
// port), a plain constructor, its container identifier and a reader of the
// type's own level's group base.
#pragma once

#include <strings.h>

#include "catalog/container_types.h"

#define QZ_MODEL(NAME, BASE) extern "C" QZ_ModelType* NAME##Factory();
#define QZ_STRUCTURE(NAME, BASE) QZ_MODEL(NAME, BASE)
#include "catalog/container_types.def"

namespace qztypes {

struct TypeRow {
  const char* name;
  const char* kind;            // "model", "structure" or "port"
  QZ_ModelType* (*factory)();  // the entry point; null for a port
  // Constructed with its build enabled and no container, as the factory
  // does, but without a reference; destroyed with delete.
  QZ_ModelType* (*make)();
  const char* (*id)();  // the container identifier
  int (*groupBase)(const QZ_ModelType&);
};

#define QZ_TYPE_ROW(NAME, KIND, FACTORY)                           \
  {#NAME,                                                          \
   KIND,                                                           \
   FACTORY,                                                        \
   []() -> QZ_ModelType* { return new QZ_##NAME(true, nullptr); }, \
   &QZ_##NAME::QZ_ContainerId,                                     \
   [](const QZ_ModelType& m) { return static_cast<const QZ_##NAME&>(m).m_groupBase; }},
#define QZ_MODEL(NAME, BASE) QZ_TYPE_ROW(NAME, "model", &NAME##Factory)
#define QZ_STRUCTURE(NAME, BASE) QZ_TYPE_ROW(NAME, "structure", &NAME##Factory)
#define QZ_PORT(NAME, BASE) QZ_TYPE_ROW(NAME, "port", nullptr)
inline const TypeRow kTypeRows[] = {
#include "catalog/container_types.def"
};
#undef QZ_TYPE_ROW
static_assert(sizeof kTypeRows / sizeof kTypeRows[0] == 93, "the catalogue's 93 container types");

// The row of the type of that name, without regard to case, or null.
inline const TypeRow* FindType(const char* name) {
  for (const TypeRow& row : kTypeRows)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

}  // namespace qztypes
