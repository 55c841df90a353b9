// The counts of the value-type tables, checked where all four tables meet:
// how many types each family has and how many types override each default.
// Every cell passes through QZ_VT_COUNT here, so a cell that is neither an
// override nor a dash, or that names the wrong field, fails to compile.
#include <cstddef>
#include <type_traits>

#include "types/value_types.h"

namespace {

// The first three names must match the GROUP column of the real-variable table, which is pasted in
// as an enumerator. Values start at 0, which leaves -1 free to mean any group.
enum Group { GENERAL, STATE, PROPERTY, PARAMETER, OPTION };

// Which defaults one type overrides (1) or inherits (0).
struct Overrides {
  // The tables below fill this struct by position, so the order of the fields is part of their
  // meaning.
  Group group;
  // True when the type's immediate base is the host's own class; a type that derives from another
  // library type has false.
  bool onHostRoot;
  // Integers rather than flags, so that the counting functions can add them up.
  int value, lower, upper, quantity, unit, row, col, scale, description, valid;
};

// Turns a table cell into the 1 or 0 stored in the matching field.
#define QZ_VT_N(FIELD, CELL) QZ_VT_COUNT(QZ_VT_FIELD(FIELD, CELL))

// clang-format off
constexpr Overrides kRealVariables[] = {
#define QZ_REAL_VARIABLE(GROUP, NAME, BASE, V, LO, UP, PQ, UOM, ROW, COL, SC)                     \
  {GROUP, std::is_same<BASE, QZ_REALVARIABLE>::value, QZ_VT_N(value, V), QZ_VT_N(lower, LO),      \
   QZ_VT_N(upper, UP), QZ_VT_N(quantity, PQ), QZ_VT_N(unit, UOM), QZ_VT_N(row, ROW),              \
   QZ_VT_N(col, COL), QZ_VT_N(scale, SC), 0, 0},
#include "types/real_variable_types.def"
};

// Option types all derive directly from QZ_STRINGPARAMETER, hence the constant true. The eight
// zeros stand for lower through description, which the option table has no columns for.
constexpr Overrides kOptions[] = {
#define QZ_OPTION_TYPE(NAME, V, VALID)                                                            \
  {OPTION, true, QZ_VT_N(value, V), 0, 0, 0, 0, 0, 0, 0, 0, QZ_VT_N(valid, VALID)},
#include "types/option_types.def"
};

// The description is the table's last column but comes before valid in the struct; the zero ahead
// of it is the scale.
constexpr Overrides kRealParameters[] = {
#define QZ_REAL_PARAMETER(NAME, BASE, V, LO, UP, PQ, UOM, ROW, COL, D)                            \
  {PARAMETER, std::is_same<BASE, QZ_REALPARAMETER>::value, QZ_VT_N(value, V), QZ_VT_N(lower, LO), \
   QZ_VT_N(upper, UP), QZ_VT_N(quantity, PQ), QZ_VT_N(unit, UOM), QZ_VT_N(row, ROW),              \
   QZ_VT_N(col, COL), 0, QZ_VT_N(description, D), 0},
#include "types/real_parameter_types.def"
};

// The seven zeros cover quantity through valid.
constexpr Overrides kIntegerParameters[] = {
#define QZ_INTEGER_PARAMETER(NAME, BASE, V, LO, UP)                                               \
  {PARAMETER, std::is_same<BASE, QZ_INTEGERPARAMETER>::value, QZ_VT_N(value, V),                  \
   QZ_VT_N(lower, LO), QZ_VT_N(upper, UP), 0, 0, 0, 0, 0, 0, 0},
#include "types/integer_parameter_types.def"
};
// clang-format on

#undef QZ_VT_N

// Rows of `rows` (of `group`, when given) that override the field.
template <std::size_t N>
constexpr int Count(const Overrides (&rows)[N], int Overrides::*field, int group = -1) {
  // Adding the field itself counts the overrides, since it is 1 or 0.
  int n = 0;
  for (const Overrides& r : rows)
    if (group < 0 || r.group == group) n += r.*field;
  return n;
}

// Counts rows whatever they override. Either filter is off at -1; onHostRoot 1 keeps types
// directly on the host's class and 0 keeps the others.
template <std::size_t N>
constexpr int Rows(const Overrides (&rows)[N], int group = -1, int onHostRoot = -1) {
  int n = 0;
  for (const Overrides& r : rows)
    if ((group < 0 || r.group == group) && (onHostRoot < 0 || r.onHostRoot == (onHostRoot == 1)))
      ++n;
  return n;
}

// One table without a group filter; the overload below adds up the four tables.
template <std::size_t N>
constexpr int Total(const Overrides (&rows)[N], int Overrides::*field) {
  return Count(rows, field);
}

constexpr int Total(int Overrides::*field) {
  return Total(kRealVariables, field) + Total(kOptions, field) + Total(kRealParameters, field) +
         Total(kIntegerParameters, field);
}

// Physical quantity, row and column come together, the base unit only with them.
template <std::size_t N>
constexpr bool QuantitiesComeWhole(const Overrides (&rows)[N]) {
  // With values of 1 and 0, unit > quantity holds only for a type that overrides the base unit but
  // not the quantity. The reverse is allowed.
  for (const Overrides& r : rows)
    if (r.quantity != r.row || r.quantity != r.col || r.unit > r.quantity) return false;
  return true;
}

// How many real-variable types on the host root override exactly the given defaults.
constexpr int HostRooted(int value, int lower, int upper, int quantity, int unit, int scale) {
  // Row and column are compared with the quantity argument, so one argument stands for three
  // fields. Description and valid are not compared, because they are 0 in every real-variable row.
  int n = 0;
  for (const Overrides& r : kRealVariables)
    if (r.onHostRoot && r.value == value && r.lower == lower && r.upper == upper &&
        r.quantity == quantity && r.unit == unit && r.row == quantity && r.col == quantity &&
        r.scale == scale)
      ++n;
  return n;
}

// Such a type takes all its defaults from its base.
constexpr int OverridingNothing() {
  int n = 0;
  for (const Overrides& r : kRealVariables)
    if (r.value + r.lower + r.upper + r.quantity + r.unit + r.row + r.col + r.scale == 0) ++n;
  return n;
}

// The families.
static_assert(Rows(kRealVariables) == qz::kRealVariableTypes, "189 real-variable types");
// The other 87 of the 189 derive from another library type.
static_assert(Rows(kRealVariables, -1, 1) == qz::kRealVariableTypesOnTheHostRoot,
              "102 real-variable types directly on QZ_REALVARIABLE");
static_assert(Rows(kOptions) == qz::kOptionTypes, "91 option types");
// Only rows directly on the host's class are counted, so a row derived from another parameter type
// would not show up here.
static_assert(Rows(kRealParameters, -1, 1) == qz::kRealParameterTypes, "3 real-parameter types");
static_assert(Rows(kIntegerParameters, -1, 1) == qz::kIntegerParameterTypes,
              "1 integer-parameter type");
// The sum of the families: 189 + 91 + 3 + 1.
static_assert(qz::kValueTypes == 284, "284 value types");

// The overrides of all 284 types.
static_assert(Total(&Overrides::value) == 246, "246 types override the default value");
static_assert(Total(&Overrides::lower) == 165, "165 override the lower bound");
static_assert(Total(&Overrides::upper) == 165, "165 override the upper bound");
static_assert(Total(&Overrides::quantity) == 96, "96 override the physical quantity");
// Three fewer than the quantities, so three types override the quantity and inherit the base unit.
static_assert(Total(&Overrides::unit) == 93, "93 override the base unit");
static_assert(Total(&Overrides::row) == 96 && Total(&Overrides::col) == 96,
              "96 override row and column");
static_assert(Total(&Overrides::scale) == 1, "1 overrides the scale");
static_assert(Total(&Overrides::description) == 1, "1 overrides the description");
static_assert(Total(&Overrides::valid) == 91, "every option type overrides its valid values");
// Together 245 of the 246 default values; the one left over belongs to the integer-parameter type.
// With 91 option types, 86 option defaults mean that five inherit theirs.
static_assert(Total(kRealVariables, &Overrides::value) +
                          Total(kRealParameters, &Overrides::value) ==
                      159 &&
                  Total(kOptions, &Overrides::value) == 86,
              "159 real and 86 option defaults");

// Which overrides come together.
static_assert(QuantitiesComeWhole(kRealVariables) && QuantitiesComeWhole(kRealParameters),
              "quantity, row and column together; the base unit only with them");
// These four patterns account for every host-rooted type: 79 + 21 + 1 + 1 = 102. A new type with
// another mix breaks one of the counts. The seven here are value, both bounds, quantity, unit, row
// and column.
static_assert(HostRooted(1, 1, 1, 1, 1, 0) == 79, "79 host-rooted types override all seven");
static_assert(HostRooted(1, 1, 1, 0, 0, 0) == 21, "21 override value and bounds only");
static_assert(HostRooted(1, 1, 1, 0, 0, 1) == 1, "QZ_POLATTRATES also overrides the scale");
static_assert(HostRooted(1, 0, 0, 0, 0, 0) == 1, "QZ_COMPONENTATTRIBUTE overrides the value alone");
// None of the five is host-rooted, since the four patterns above cover all of those and each
// overrides at least the value.
static_assert(OverridingNothing() == 5, "five types differ from their base in name only");

// The three groups of real-variable types.
static_assert(Rows(kRealVariables, GENERAL) == 47 && Rows(kRealVariables, GENERAL, 1) == 26,
              "47 general types, 26 on the host root");
static_assert(Rows(kRealVariables, STATE) == 72 && Rows(kRealVariables, STATE, 1) == 42,
              "72 state types, 42 on the host root");
// The groups add up to the family: 47 + 72 + 70 = 189 types, and 26 + 42 + 34 = 102 on the host
// root.
static_assert(Rows(kRealVariables, PROPERTY) == 70 && Rows(kRealVariables, PROPERTY, 1) == 34,
              "70 property types, 34 on the host root");
// 64 + 70 + 68 + 43 + 43 = 288. Row and column are left out because they are returned as plain
// integers, not as value objects.
static_assert(Count(kRealVariables, &Overrides::value, STATE) == 64 &&
                  Count(kRealVariables, &Overrides::lower, STATE) == 70 &&
                  Count(kRealVariables, &Overrides::upper, STATE) == 68 &&
                  Count(kRealVariables, &Overrides::quantity, STATE) == 43 &&
                  Count(kRealVariables, &Overrides::unit, STATE) == 43,
              "the state types keep 288 default objects");
// 64 + 59 + 60 + 33 + 33 = 249, counted in the same way.
static_assert(Count(kRealVariables, &Overrides::value, PROPERTY) == 64 &&
                  Count(kRealVariables, &Overrides::lower, PROPERTY) == 59 &&
                  Count(kRealVariables, &Overrides::upper, PROPERTY) == 60 &&
                  Count(kRealVariables, &Overrides::quantity, PROPERTY) == 33 &&
                  Count(kRealVariables, &Overrides::unit, PROPERTY) == 33,
              "the property types keep 249 default objects");

}  // namespace
