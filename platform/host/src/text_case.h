// Texts compared without regard to case, as YWValue::CompareCI compares
// them: inline, for the host's hot look-ups.
#pragma once

#include <cstddef>
#include <string>

namespace zebexp::detail {

// A byte lowered as the C locale lowers it (the host sets no other): A to Z
// only, every other byte kept.
inline int LowerByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Whether `a` equals the `n` bytes of `b` without regard to case: the
// lengths first, then byte by byte.
inline bool SameNoCase(const std::string& a, const char* b, std::size_t n) {
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i] &&
        LowerByte(static_cast<unsigned char>(a[i])) != LowerByte(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace zebexp::detail
