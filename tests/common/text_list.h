// The lists of texts in the tables of test cases.
//
// A table of cases at file scope whose members are std::string or
// std::vector objects is built by code run before main: one function per
// translation unit that holds every element's construction, and the
// compiler's time on such a function grows much faster than its size. A
// TextList is constant data instead (its elements and the list itself are
// laid out by the compiler), so a table of them costs no code at all; a test
// turns one into the strings it needs where it uses it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace qztest {

using TextList = std::initializer_list<const char*>;

inline std::vector<std::string> Texts(TextList list) { return {list.begin(), list.end()}; }

}  // namespace qztest
