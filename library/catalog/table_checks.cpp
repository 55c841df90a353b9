// The checks of the catalogue: the counts of its table of container types,
// of the multiports and arrays over them and of the reference types, and
// that every holder of global links is a type of the table. They read the
// tables only, so no family's header is compiled here.

#include <iterator>

#include "catalog/counts.h"
#include "references/global_links.h"
#include "types/value_types.h"

namespace {

// Usable at compile time. The loop stops at the first difference or at the end of a, so neither
// string is read past its zero. For "I" and "IS" it stops with zero against 'S' and returns false.
constexpr bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// --- the container types --------------------------------------------------------------

#define QZ_MODEL(NAME, BASE) +1
// Expands to 0 +1 +1 and so on, one +1 per QZ_MODEL row; the other kinds of row must add nothing.
// The table also has to undefine QZ_MODEL at its end, or the models would be counted again in
// kPorts.
constexpr int kModels = 0
#include "catalog/container_types.def"
    ;
#define QZ_PORT(NAME, BASE) +1
constexpr int kPorts = 0
#include "catalog/container_types.def"
    ;
#define QZ_STRUCTURE(NAME, BASE) +1
constexpr int kStructures = 0
#include "catalog/container_types.def"
    ;
static_assert(kModels == qz::kModelTypes, "61 model types");
static_assert(kPorts == qz::kPortTypes, "15 port types");
static_assert(kStructures == qz::kStructureTypes, "17 structure types");

// Names of all three kinds, spelt as in the table, without the QZ_ prefix that the classes carry.
constexpr const char* kTypeNames[] = {
#define QZ_CONTAINER_TYPE(KIND, NAME, BASE) #NAME,
#include "catalog/container_types.def"
};

constexpr bool IsTypeName(const char* name) {
  for (const char* type : kTypeNames)
    if (Same(type, name)) return true;
  return false;
}

constexpr bool TypeNamesDistinct() {
  for (const char* a : kTypeNames) {
    int n = 0;
    // Each name meets itself once, so n is 1 for a unique name and 2 for one listed twice.
    for (const char* b : kTypeNames) n += Same(a, b) ? 1 : 0;
    if (n != 1) return false;
  }
  return true;
}
static_assert(TypeNamesDistinct(), "a container type is listed twice");

// --- multiports ---------------------------------------------------------------------

static_assert(kPorts == qz::kMultiportTemplates, "one multiport per port type");
static_assert(3 * kPorts == qz::kMultiportClasses, "three direction-qualified classes each");

// --- arrays: over values, and over the container types ------------------------------

struct ArrayRow {
  const char* kind;
  const char* element;
  const char* category;
};

// Shared by both tables so that their rows land in one array; the # operators take the arguments
// as written, unexpanded.
#define QZ_ARRAY_ROW(KIND, ELEMENT, CATEGORY) {#KIND, #ELEMENT, #CATEGORY},
constexpr ArrayRow kArrays[] = {
#define QZ_ARRAY QZ_ARRAY_ROW
#include "base/array_types.def"
#define QZ_ARRAY QZ_ARRAY_ROW
#include "catalog/container_types.def"
};
#undef QZ_ARRAY_ROW

// Rows matching every field given; null matches anything.
constexpr int Count(const char* kind, const char* element, const char* category) {
  int n = 0;
  // The null test comes first in each pair because Same dereferences its arguments. The
  // conditional covers the whole && chain, so a row adds 1 only when every given field matches.
  for (const ArrayRow& r : kArrays)
    n += (!kind || Same(kind, r.kind)) && (!element || Same(element, r.element)) &&
                 (!category || Same(category, r.category))
             ? 1
             : 0;
  return n;
}

// No instantiation twice.
constexpr bool Distinct() {
  // The category is left out of the key, so a kind and element listed under two categories, or in
  // both tables, count 2 and fail.
  for (const ArrayRow& r : kArrays)
    if (Count(r.kind, r.element, nullptr) != 1) return false;
  return true;
}

// An array over a container type names a type of the table; no other does.
constexpr bool ElementsOfContainerRowsAreTypes() {
  for (const ArrayRow& r : kArrays) {
    const bool container =
        Same(r.category, "MODEL") || Same(r.category, "PORT") || Same(r.category, "STRUCTURE");
    // Fails in both directions: for a MODEL row whose element is missing from the table, and for a
    // VALUE row whose element is in it.
    if (container != IsTypeName(r.element)) return false;
  }
  return true;
}

static_assert(std::size(kArrays) == qz::kArrayInstantiations, "151 arrays");
static_assert(Distinct(), "an array is listed twice");
static_assert(ElementsOfContainerRowsAreTypes(),
              "an array's category and its element's place in the tables disagree");

// The eight kind counts add up to 151 (64 + 63 + 3 + 8 + 5 + 6 + 1 + 1), so a row of some other
// kind cannot pass unnoticed. A new array needs its kind count, its category count and
// kArrayInstantiations raised together.
static_assert(Count("I", nullptr, nullptr) == 64, "64 arrays of kind I");
static_assert(Count("S", nullptr, nullptr) == 63, "63 arrays of kind S");
static_assert(Count("II", nullptr, nullptr) == 3, "3 arrays of kind II");
static_assert(Count("IS", nullptr, nullptr) == 8, "8 arrays of kind IS");
static_assert(Count("SI", nullptr, nullptr) == 5, "5 arrays of kind SI");
static_assert(Count("SS", nullptr, nullptr) == 6, "6 arrays of kind SS");
static_assert(Count("ISS", nullptr, nullptr) == 1, "1 array of kind ISS");
static_assert(Count("SIS", nullptr, nullptr) == 1, "1 array of kind SIS");

static_assert(Count(nullptr, nullptr, "VALUE") == 79, "79 arrays of library value types");
static_assert(Count(nullptr, "REALVARIABLE", "HOST") == 4, "4 arrays of host real variables");
static_assert(Count(nullptr, "REALPARAMETER", "HOST") == 3, "3 arrays of host real parameters");
static_assert(Count(nullptr, "INTEGERPARAMETER", "HOST") == 4,
              "4 arrays of host integer parameters");
static_assert(Count(nullptr, "STRINGPARAMETER", "HOST") == 4, "4 arrays of host string parameters");
static_assert(Count(nullptr, "STRINGSET", "HOST") == 2, "2 arrays of host string sets");
static_assert(Count(nullptr, nullptr, "HOST") == 17, "17 arrays of host values");
static_assert(Count(nullptr, nullptr, "HOSTSET") == 1, "1 array of host integer sets");
static_assert(Count(nullptr, nullptr, "SYSTEM") == 1, "1 array of length parameters");
static_assert(Count(nullptr, nullptr, "MODEL") == 26, "26 arrays of model types");
// The other categories hold 79 + 17 + 1 + 1 + 26 + 12 = 136 rows, which with these 15 make 151, so
// no port array of another kind fits.
static_assert(Count("S", nullptr, "PORT") == 15, "15 arrays of port types, all of kind S");
static_assert(Count(nullptr, nullptr, "STRUCTURE") == 12, "12 arrays of structure types");

// --- reference types ----------------------------------------------------------------

#define QZ_REAL_VARIABLE(...) +1
#define QZ_OPTION_TYPE(...) +1
#define QZ_REAL_PARAMETER(...) +1
#define QZ_INTEGER_PARAMETER(...) +1
constexpr int kValueRows = 0
#include "types/integer_parameter_types.def"
#include "types/option_types.def"
#include "types/real_parameter_types.def"
#include "types/real_variable_types.def"
    ;
constexpr int kContainerRows = kModels + kPorts + kStructures;
static_assert(kContainerRows == 93, "93 model, port and structure types");
static_assert(kValueRows == qz::kValueTypes, "284 value types");
// 93 + 45 + 284 + 151 = 573. The cast keeps the sum in int, as std::size is unsigned.
static_assert(kContainerRows + qz::kMultiportClasses + kValueRows +
                      static_cast<int>(std::size(kArrays)) ==
                  qz::kReferenceTypes,
              "573 types with external and virtual references");
static_assert(kStructures == qz::kGlobalStructureReferenceTypes, "17 global-structure references");

// --- global links -------------------------------------------------------------------

// Each holder of links is a model, port or structure type of the table.
#define QZ_GLOBAL_LINKS(HOLDER, ...) \
  static_assert(IsTypeName(#HOLDER), #HOLDER ": not a model, port or structure type");
#include "references/global_links.def"

}  // namespace
