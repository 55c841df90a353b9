/*
 * Joins a null-terminated table of narrow strings into one char16_t text and finds such texts by
 * name. The constructor fills a buffer the object owns; the lookup walks an array of these objects
 * and returns a pointer to the matching buffer, good only while that object lives. Completed
 * constructions, destructions and lookups go to the call log.
 */
#include "zebexp/script.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "zebexp/log.h"
#include "zebexp/testing.h"

namespace zebexp {
namespace {
std::uint64_t g_scripts = 0;
std::uint64_t g_failScriptAt = 0;
}  // namespace

// Counts from the next construction: with 5 begun so far, n = 2 makes the 7th throw, once. Zero
// disarms.
void FailScriptConstructionAt(std::uint64_t n) { g_failScriptAt = n == 0 ? 0 : g_scripts + n; }

}  // namespace zebexp

namespace {

std::string Describe(const QZ_Script& script) {
  return std::string(script.ScriptName()) + " kind=" + std::to_string(script.Kind()) +
         " characters=" + std::to_string(script.Characters());
}

char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool SameName(const char16_t* asked, const char* name) {
  for (;; ++asked, ++name) {
    const char16_t c = static_cast<unsigned char>(*name);
    // Terminators are compared too, so "ab" against "abc" fails at 0 versus 'c', before either is
    // read past its end.
    if (Folded(*asked) != Folded(c)) return false;
    if (c == 0) return true;
  }
}

// The asked name for the log: ASCII as it is, anything else as \uXXXX.
std::string Printable(const char16_t* name) {
  if (name == nullptr) return "(null)";
  std::string text;
  for (; *name != 0; ++name) {
    if (*name >= 0x20 && *name < 0x7f) {
      text += static_cast<char>(*name);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(*name));
      text += buf;
    }
  }
  return text;
}

}  // namespace

QZ_Script::QZ_Script(const char* const* table, int kind, int characters)
    : m_table(table), m_kind(kind), m_characters(characters) {
  const std::uint64_t n = ++zebexp::g_scripts;
  if (n == zebexp::g_failScriptAt) {
    zebexp::g_failScriptAt = 0;
    throw zebexp::HostFault("host: script construction refused (test fault)");
  }
  if (kind != -1 && table != nullptr && table[0] != nullptr) {
    std::size_t length = 0;
    // Entry 0 is the name, so the text starts at entry 1; nothing is put between the lines.
    for (const char* const* line = table + 1; *line != nullptr; ++line)
      length += std::strlen(*line);
    m_text = new char16_t[length + 1];
    char16_t* out = m_text;
    // Without the unsigned char step, a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
    for (const char* const* line = table + 1; *line != nullptr; ++line)
      for (const char* c = *line; *c != '\0'; ++c) *out++ = static_cast<unsigned char>(*c);
    *out = 0;
  }
  zebexp::CallLog::Get().Record("QZ_Script", this, table, [this] { return Describe(*this); });
}

QZ_Script::~QZ_Script() {
  zebexp::CallLog::Get().Record("~QZ_Script", this, m_table, [this] { return Describe(*this); });
  delete[] m_text;
}

const char* QZ_Script::ScriptName() const {
  return m_table != nullptr && m_table[0] != nullptr ? m_table[0] : "";
}

const char16_t* QZ_Script::Script(const QZ_Script* scripts, const char16_t* name, int n) {
  const char16_t* found = nullptr;
  if (scripts != nullptr && name != nullptr) {
    // Only an element of kind -1 ends the walk, so the array must have one; n is merely logged.
    for (const QZ_Script* s = scripts; s->m_kind != -1; ++s) {
      if (s->m_text != nullptr && SameName(name, s->ScriptName())) {
        found = s->m_text;
        break;
      }
    }
  }
  zebexp::CallLog::Get().Record("Script", scripts, nullptr, [&] {
    return Printable(name) + " n=" + std::to_string(n) + (found != nullptr ? " found" : " none");
  });
  return found;
}
