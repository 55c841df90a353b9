// Host-side state kept beside the objects: interned names and descriptions.
#pragma once

#include <string>

namespace zebexp::detail {

// A copy of the text that lives as long as the process; the same text gives
// the same copy. Null reads as "".
const char* Intern(const char* text);

// Describes an object for the call log: its registered name, or its address.
std::string Describe(const void* object, const char* name);

}  // namespace zebexp::detail
