// Scripts a type hands the host: the one place that stores a script and
// builds the host's script objects for it. A type carries its script with one
// row of its body (frame/container_kit.h),
//
//   ROW(SCRIPT, qz::kReconcileScript)
//
// which declares the static StaticScript(name, n) and the Script(name, n)
// override (frame/container_kit.h) and defines both (QZ_SCRIPT_DEFINE below,
// expanded by QZ_CONTAINER_DEFINE). The table is the only part of a type's own.
//
// A line table is an array of constant 8-bit texts: the script's name
// (without a line feed), the script's lines in order, each ending in exactly
// one line feed (leading and trailing blanks belong to the line), then null.
// Its character count is the sum of the lengths of the entries after the
// name, line feeds included; the name is not counted.
//
// StaticScript keeps the type's script pair, a function-local static array of
// two host script objects (QZ_Script, zebexp/script.h) shared by every
// instance of the type. The first request builds it: element 0 from (table,
// 0, character count), then element 1, which ends the pair, from (table, -1,
// 0). If element 0 throws, nothing is built; if element 1 throws, element 0 is
// destroyed first; either way the exception passes and the next request
// builds again. Only a pair whose two elements exist is destroyed when the
// library is unloaded, element 1 before element 0. Every request answers
// what QZ_Script::Script(pair, name, n) answers, unchanged. (This is what the
// language does with a static array: a partly built one is destroyed and
// stays unbuilt; a built one is destroyed in reverse order at unload.) No
// lock: the host calls from one thread.
#pragma once

#include <cstddef>

#include "zebexp/script.h"

namespace qz {

// A type's script: its line table and character count.
struct ScriptTable {
  const char* const* lines;
  int characters;
};

// The entries after the name, up to null.
constexpr int ScriptLineCount(const char* const* table) {
  int n = 0;
  for (const char* const* line = table + 1; *line != nullptr; ++line) ++n;
  return n;
}

// The character count of a line table.
constexpr int ScriptCharacters(const char* const* table) {
  int count = 0;
  for (const char* const* line = table + 1; *line != nullptr; ++line)
    for (const char* c = *line; *c != '\0'; ++c) ++count;
  return count;
}

// Whether a line table is well formed: a name without a line feed, and
// every line ending in its one line feed.
constexpr bool ScriptLinesWellFormed(const char* const* table) {
  if (table[0] == nullptr) return false;
  for (const char* c = table[0]; *c != '\0'; ++c)
    if (*c == '\n') return false;
  for (const char* const* line = table + 1; *line != nullptr; ++line) {
    const char* c = *line;
    while (*c != '\0' && *c != '\n') ++c;
    if (*c != '\n' || c[1] != '\0') return false;
  }
  return true;
}

}  // namespace qz

// --- the SCRIPT row ---------------------------------------------------------------

// After the class (the row declares the two operations in it,
// QZ_ROW_DECLARE_SCRIPT): their definitions when the type's body has a SCRIPT row,
// nothing otherwise. The rows are read once more, each SCRIPT row giving
// "~, 1, TABLE" and every other row nothing (whatever its word), so a body
// with no SCRIPT row leaves the list empty and one with two does not
// compile.
#define QZ_SCRIPT_DEFINE(NAME) QZ_SCRIPT_DEFINE_I(NAME, QZ_TYPE_ROWS(NAME, QZ_SCRIPT_ROW))
#define QZ_SCRIPT_DEFINE_I(NAME, ...) \
  QZ_SCRIPT_CAT(QZ_SCRIPT_DEFINE_, QZ_SCRIPT_SECOND(__VA_ARGS__, 0))(NAME, __VA_ARGS__)
#define QZ_SCRIPT_DEFINE_0(NAME, ...)
#define QZ_SCRIPT_DEFINE_1(NAME, PROBE, ONE, TABLE)                           \
  const char16_t* QZ_##NAME::StaticScript(const char16_t* name, int n) {      \
    static const QZ_Script pair[2] = {{(TABLE).lines, 0, (TABLE).characters}, \
                                      {(TABLE).lines, -1, 0}};                \
    return QZ_Script::Script(pair, name, n);                                  \
  }                                                                           \
  const char16_t* QZ_##NAME::Script(const char16_t* name, int n) { return StaticScript(name, n); }

#define QZ_SCRIPT_ROW(KIND, ...) QZ_SCRIPT_CAT(QZ_SCRIPT_ROW_, QZ_SCRIPT_IS(KIND))(__VA_ARGS__)
#define QZ_SCRIPT_ROW_0(...)
#define QZ_SCRIPT_ROW_1(TABLE) ~, 1, TABLE
// 1 for the row word SCRIPT, 0 for any other.
#define QZ_SCRIPT_IS(KIND) QZ_SCRIPT_SECOND(QZ_SCRIPT_PROBE_##KIND, 0)
#define QZ_SCRIPT_PROBE_SCRIPT ~, 1
#define QZ_SCRIPT_SECOND(...) QZ_SCRIPT_SECOND_I(__VA_ARGS__, ~)
#define QZ_SCRIPT_SECOND_I(A, B, ...) B
#define QZ_SCRIPT_CAT(A, B) QZ_SCRIPT_CAT_I(A, B)
#define QZ_SCRIPT_CAT_I(A, B) A##B
