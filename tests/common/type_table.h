// The library's 93 container types as a table for tests: the one table the
// command-line host reads too (qzhost/type_table.h), and a visitor over its
// rows for the tests that need each type as a C++ type.
#pragma once

#include <cstddef>
#include <string>

#include "qzhost/type_table.h"

namespace qztest {

using qztypes::FindType;
using qztypes::kTypeRows;
using qztypes::TypeRow;

// A container type of the table as a C++ type: Type is QZ_NAME, Base the
// class its row names as its base.
template <class T, class B>
struct TypeOf {
  using Type = T;
  using Base = B;
};

// Calls f(TypeOf<QZ_NAME, BASE>{}, row) for each type, in the table's
// order, with its row of kTypeRows.
template <class F>
void ForEachType(F&& f) {
  const TypeRow* row = kTypeRows;
#define QZ_CONTAINER_TYPE(KIND, NAME, BASE) f(TypeOf<QZ_##NAME, BASE>{}, *row++);
#include "catalog/container_types.def"
}

// The catalogue name of T ("PROPS_FLASH2"), read from its container
// identifier ("Model PROPS_FLASH2\tV10").
template <class T>
std::string TypeName() {
  const std::string id = T::QZ_ContainerId();
  const std::size_t end = id.find('\t');
  const std::size_t begin = id.rfind(' ', end) + 1;
  return id.substr(begin, end - begin);
}

// Calls `f` with a null pointer to the one of `Types` whose catalogue name
// is `name`; false, calling nothing, when none of them has it.
template <class... Types, class F>
bool ForTypeNamed(const std::string& name, F&& f) {
  return ((name == TypeName<Types>() && (f(static_cast<Types*>(nullptr)), true)) || ...);
}

}  // namespace qztest
