// Set values written out in a test: text members or integer members, in
// the order given.
#pragma once

#include <initializer_list>

#include "zebexp/values.h"

namespace qztest {

inline QZ_StrSetValue Texts(std::initializer_list<const char*> members) {
  QZ_StrSetValue set;
  for (const char* m : members) set.Add(m);
  return set;
}

inline QZ_IntSetValue Integers(std::initializer_list<int> members) {
  QZ_IntSetValue set;
  for (int m : members) set.Add(m);
  return set;
}

}  // namespace qztest
