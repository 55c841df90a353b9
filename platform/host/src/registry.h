// Host-side state kept beside the objects: interned names and the members
// registered with each owner.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class QZ_Container;
class QZ_Type;

namespace zebexp::detail {

// A copy of the text that lives as long as the process.
const char* Intern(const char* text);

// Members by owner, in the order of their registration.
std::unordered_map<const QZ_Container*, std::vector<QZ_Type*>>& Members();

// Describes an object for the call log: its registered name, or its address.
std::string Describe(const void* object, const char* name);

}  // namespace zebexp::detail
