// The checks of the two global-parameter tables: counts, names, value types,
// and the order of every holder's links. That every holder is a type of the
// library is checked by the catalogue (catalog/table_checks.cpp).
#include "references/global_links.h"

#include <iterator>

namespace {

// Usable in the static_asserts below, which std::strcmp is not. Case counts here, unlike in
// qz::SameLinkName, and neither text may be null.
constexpr bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  // The loop stops at the end of a or at the first difference, so the texts are equal only if both
  // stand at their terminator: "T_MAX" against "T_MAXX" compares '\0' with 'X' and gives false.
  return *a == *b;
}

// Compares the type's spelling in the table, so an alias of the same class would not be counted.
constexpr int ParametersOfType(const char* type) {
  int n = 0;
  for (const qz::GlobalParameterRow& row : qz::kGlobalParameters) n += Same(row.type, type) ? 1 : 0;
  return n;
}

// Each name also meets itself, so a distinct name is found exactly once and a repeated one at
// least twice.
constexpr bool NamesDistinct() {
  for (const qz::GlobalParameterRow& a : qz::kGlobalParameters) {
    int n = 0;
    for (const qz::GlobalParameterRow& b : qz::kGlobalParameters) n += Same(a.name, b.name) ? 1 : 0;
    if (n != 1) return false;
  }
  return true;
}

// Names of upper-case letters, digits and underscores.
constexpr bool NamesWellFormed() {
  for (const qz::GlobalParameterRow& row : qz::kGlobalParameters)
    for (const char* c = row.name; *c != '\0'; ++c)
      if (!((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_')) return false;
  return true;
}

// Counts links, not parameters: a parameter linked by three holders adds three.
constexpr int LinkCount() {
  int n = 0;
  for (const qz::GlobalLinkListRow& row : qz::kGlobalLinkLists) n += row.count;
  return n;
}

// Every global parameter is linked by some holder.
constexpr bool EveryParameterLinked() {
  // The opposite case, a link to an unlisted parameter, already fails to compile for want of its
  // qz::globals descriptor.
  for (const qz::GlobalParameterRow& parameter : qz::kGlobalParameters) {
    bool linked = false;
    for (const qz::GlobalLinkListRow& row : qz::kGlobalLinkLists)
      for (int i = 0; i < row.count; ++i) linked = linked || Same(row.names[i], parameter.name);
    if (!linked) return false;
  }
  return true;
}

// The constant is written by hand, so adding or removing a row stops the build until the count is
// changed too.
static_assert(std::size(qz::kGlobalParameters) == qz::kGlobalParameterCount,
              "89 global parameters");
static_assert(NamesDistinct(), "a global parameter is listed twice");
// With lower case excluded, names that differ here also differ in the case-blind comparison of the
// links.
static_assert(NamesWellFormed(),
              "a global parameter's name has a character other than A-Z, 0-9, _");
static_assert(ParametersOfType("QZ_REALPARAMETER") == 44, "44 real parameters");
static_assert(ParametersOfType("QZ_STRINGSET") == 27, "27 string sets");
static_assert(ParametersOfType("QZ_INTEGERPARAMETER") == 4, "4 integer parameters");
static_assert(ParametersOfType("QZ_ONOFF") == 3, "3 on/off options");
static_assert(ParametersOfType("QZ_LOGICALPARAMETER") == 2, "2 logical parameters");
// With the counts above, 44 + 27 + 4 + 3 + 2 + 9 = 89, so no row can have a type outside these
// assertions.
static_assert(ParametersOfType("QZ_STRINGPARAMETER") == 1 &&
                  ParametersOfType("QZ_FLASHMODE") == 1 &&
                  ParametersOfType("QZ_PROPERTYMODE") == 1 &&
                  ParametersOfType("QZ_DISTTYPES") == 1 && ParametersOfType("QZ_YESNO") == 1 &&
                  ParametersOfType("QZ_COMPONENTS") == 1 &&
                  ParametersOfType("QZ_TIMESCALERPARAMETER") == 1 &&
                  ParametersOfType("QZ_FLASHSMOOTHTOL") == 1 && ParametersOfType("QZ_NOTYPE") == 1,
              "one global parameter each of the nine other value types");

static_assert(std::size(qz::kGlobalLinkLists) == qz::kGlobalLinkHolders, "41 types declare links");
static_assert(LinkCount() == qz::kGlobalLinks, "309 links");
static_assert(EveryParameterLinked(), "a global parameter no type links");

// Each holder's links: ascending with case folded, so none twice.
#define QZ_GLOBAL_LINKS(HOLDER, ...)                        \
  static_assert(qz::InLinkOrder(qz::links::HOLDER::kNames), \
                #HOLDER ": links out of order or linked twice");
#include "references/global_links.def"

}  // namespace
