// Host-side state kept beside the objects: interned names and descriptions.
#pragma once

#include <cstdint>
#include <string>

namespace zebexp::detail {

// A copy of the text that lives as long as the process; the same text gives
// the same copy. Null reads as "".
const char* Intern(const char* text);

// A name and a description (null: none) as a member keeps them: the number
// of a label whose text (g_labelTexts) is the name, and after its
// terminating zero a byte 1 and the description, or a byte 0
// (QZ_VarParamProp::Description reads it). Kept as long as the process; the
// same pair gives the same label.
std::uint32_t Label(const char* name, const char* description);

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
