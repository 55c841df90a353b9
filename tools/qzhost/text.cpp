// Reading and echoing what the user typed.

#include <cmath>
#include <cstdio>

#include "qzhost.h"
#include "zebexp/problem.h"

namespace qzhost {

// Keeps output printable and on one line: a newline becomes \x0a, and doubling backslashes keeps a
// typed \t distinct from a real tab.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte such as 0xc3 would otherwise reach %02x sign-extended as
    // ffffffc3.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Escaped(const char* text) { return Escaped(std::string(text ? text : "")); }

// Returns the code so that a caller can report and leave in one statement.
int Refuse(const std::string& message, int code) {
  std::fprintf(stderr, "qzhost: %s\n", Escaped(message).c_str());
  return code;
}

bool Decimal(const std::string& text, double& x) { return zebexp::ParseDecimal(text, x); }

// Both bounds are inclusive; x may already be overwritten when this returns false.
bool WholeNumber(const std::string& text, double low, double high, double& x) {
  return Decimal(text, x) && x == std::floor(x) && x >= low && x <= high;
}

// Never returns an empty list: "" gives one empty piece, and "a,,b" gives "a", "", "b".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

namespace {
const char* g_doing = "starting";
}  // namespace

// Keeps only the pointer, so the text must outlive its use.
void Doing(const char* what) { g_doing = what; }
const char* Doing() { return g_doing; }

}  // namespace qzhost
