// Host-side state kept beside the objects: interned names and descriptions.
#pragma once

#include <string>

namespace zebexp::detail {

// A copy of the text that lives as long as the process; the same text gives
// the same copy. Null reads as "".
const char* Intern(const char* text);

// Describes an object for the call log: its registered name, or its address.
std::string Describe(const void* object, const char* name);

// While one lives, host objects are made as parts of another host object
// (a component list's own set, made on first use): they are no
// construction of their own, neither counted (ConstructionCount) nor
// refused by FailConstructionAt (zebexp/testing.h).
class QuietConstruction {
 public:
  QuietConstruction();
  ~QuietConstruction();
  QuietConstruction(const QuietConstruction&) = delete;
  QuietConstruction& operator=(const QuietConstruction&) = delete;
};

}  // namespace zebexp::detail
