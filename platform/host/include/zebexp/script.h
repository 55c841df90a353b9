// Scripts in the host's scripting language that a model type hands the host.
//
// A type that carries a script keeps a pair of script objects, built on its
// first request: element 0 from (its line table, 0, the script's character
// count), element 1, which ends the pair, from (the same table, -1, 0). A
// line table is the script's name, then its lines, each ending in one line
// feed, then null. The type's Script(name, n) answers what
// QZ_Script::Script(pair, name, n) answers.
//
// What this host does with them:
//   - a script element keeps its text: its lines joined, each byte one 16-bit
//     character; the count it is given is recorded, the text is the lines'
//     own (a wrong count neither cuts nor stretches it);
//   - Script answers the text of the first script element, from the given
//     one up to the element that ends them, whose name matches `name`
//     without regard to case (ASCII letters), as 16-bit text that lives as
//     long as the element; null for a name none of them has, a null name or
//     a null element; n is ignored;
//   - construction, Script and destruction are recorded in the call log
//     ("QZ_Script", "Script", "~QZ_Script"; the text names the script, the
//     element's kind and count, and for Script the name asked and whether a
//     text was found).
#pragma once

#include "zebexp/api.h"

class ZEBEXP_API QZ_Script {
 public:
  // `kind`: 0 a script, -1 the element that ends a pair. The fault switch
  // (zebexp::FailScriptConstructionAt) makes it throw before it records or
  // keeps anything.
  QZ_Script(const char* const* table, int kind, int characters);
  ~QZ_Script();
  QZ_Script(const QZ_Script&) = delete;
  QZ_Script& operator=(const QZ_Script&) = delete;

  // See above.
  static const char16_t* Script(const QZ_Script* scripts, const char16_t* name, int n);

  const char* ScriptName() const;  // the table's first entry; "" for none
  int Kind() const { return m_kind; }
  int Characters() const { return m_characters; }

 private:
  const char* const* m_table;
  int m_kind;
  int m_characters;
  char16_t* m_text = nullptr;  // a script element's text; null for the end
};
