// The arrays of two and three indices, and the counts of the whole table.
#define QZ_ARRAY_IN_II 1
#define QZ_ARRAY_IN_IS 1
#define QZ_ARRAY_IN_SI 1
#define QZ_ARRAY_IN_SS 1
#define QZ_ARRAY_IN_ISS 1
#define QZ_ARRAY_IN_SIS 1
#include <iterator>

#include "frame/array_instances.inc"

namespace {

// The fields hold the spelling of a table row's three arguments, because the # operator does not
// macro-expand its operand.
struct Row {
  const char* kind;
  const char* element;
  const char* category;
};

// Re-reading the table with QZ_ARRAY as an initialiser makes one entry per row, so a new row is
// counted here without an edit to this array.
constexpr Row kRows[] = {
#define QZ_ARRAY(KIND, ELEMENT, CATEGORY) {#KIND, #ELEMENT, #CATEGORY},
#include "frame/array_types.def"
};

constexpr bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// Rows matching every field given; null matches anything.
constexpr int Count(const char* kind, const char* element, const char* category) {
  int n = 0;
  for (const Row& r : kRows)
    n += (!kind || Same(kind, r.kind)) && (!element || Same(element, r.element)) &&
                 (!category || Same(category, r.category))
             ? 1
             : 0;
  return n;
}

// No instantiation twice.
constexpr bool Distinct() {
  // Each row matches itself, so a count of 1 means unique. The category is left open: one kind and
  // element listed under two categories also fails.
  for (const Row& r : kRows)
    if (Count(r.kind, r.element, nullptr) != 1) return false;
  return true;
}

static_assert(std::size(kRows) == qz::kArrayInstantiations, "151 arrays");
static_assert(Distinct(), "an array is listed twice");

// The eight kinds add up to the total: 64 + 63 + 3 + 8 + 5 + 6 + 1 + 1 = 151. Adding a row means
// raising its kind, its category and kArrayInstantiations together.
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
// The five element counts above cover this category: 4 + 3 + 4 + 4 + 2 = 17.
static_assert(Count(nullptr, nullptr, "HOST") == 17, "17 arrays of host values");
static_assert(Count(nullptr, nullptr, "HOSTSET") == 1, "1 array of host integer sets");
static_assert(Count(nullptr, nullptr, "SYSTEM") == 1, "1 array of length parameters");
static_assert(Count(nullptr, nullptr, "MODEL") == 26, "26 arrays of model types");
static_assert(Count("S", nullptr, "PORT") == 15, "15 arrays of port types, all of kind S");
static_assert(Count(nullptr, nullptr, "STRUCTURE") == 12, "12 arrays of structure types");

}  // namespace
