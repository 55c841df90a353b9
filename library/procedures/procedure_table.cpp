// The counts the procedure table must keep, checked when the library is
// built. Nothing here is compiled into code.

#include "procedures/procedure_table.h"

namespace qz {
namespace {

// Compares two strings as a constant expression. The walk stops at the first difference or at the
// end of a, so the last comparison is true only when both stand at their terminator: "wql" against
// "wqlx" ends on '\0' against 'x' and is false. Case counts, which keeps "tarnbrook" and
// "Tarnbrook" apart in the counts below.
constexpr bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// A text shorter than the prefix stops the walk at its own terminator, which differs from the
// prefix character there, so nothing past its end is read. An empty prefix matches every text.
constexpr bool StartsWith(const char* text, const char* prefix) {
  while (*prefix != '\0' && *text == *prefix) ++text, ++prefix;
  return *prefix == '\0';
}

template <class Pred>
constexpr int Rows(Pred pred) {
  int n = 0;
  for (const ProcedureRow& r : kProcedureRows) n += pred(r) ? 1 : 0;
  return n;
}

template <class Pred>
constexpr int Arguments(Pred pred) {
  int n = 0;
  // The index runs over the inputs and then the outputs, the order both iTypes and nDims keep. The
  // second bound keeps it inside those arrays whatever the row's counts say.
  for (const ProcedureRow& r : kProcedureRows)
    for (int i = 0; i < r.nIn + r.nOut && i < kMaxProcedureArgs; ++i) n += pred(r, i) ? 1 : 0;
  return n;
}

constexpr bool Has(const ProcedureRow& r, unsigned flag) { return (r.flags & flag) != 0; }
constexpr bool In(const ProcedureRow& r, int i) { return i < r.nIn; }

// One row on its own: its three tables have the lengths its counts give and
// agree with them; outputs are reals; every array input may be written back;
// the entry fits the calling form and level.
constexpr bool RowIsSound(const ProcedureRow& r) {
  if (r.nIn < 0 || r.nIn > kMaxProcedureInputs || r.nOut < 1 || r.nOut > 9) return false;
  // This must come before the loop below: the limits above alone would admit 23 + 9 = 32
  // arguments, but a list longer than the 26 places of iTypes does not compile, so equal lengths
  // keep the loop inside the arrays.
  if (r.typesListed != r.nIn + r.nOut || r.dimsListed != r.nIn + r.nOut || r.varsListed != r.nIn)
    return false;
  int dims = 0;
  for (int i = 0; i < r.nIn + r.nOut; ++i) {
    const int type = r.iTypes[i];
    if (r.nDims[i] > 3) return false;
    dims += r.nDims[i];
    if (i >= r.nIn && type != 4) return false;
    if (i < r.nIn && type != 2 && type != 4 && type != 5) return false;
    // The test on i comes first because bIsVar has places for inputs only.
    if (i < r.nIn && r.nDims[i] > 0 && !r.bIsVar[i]) return false;
  }
  // Each argument takes one size slot per dimension and a scalar takes none: a vector input with a
  // two-index output needs nDimSlots of 3.
  if (dims != r.nDimSlots || r.nDimSlots > 19) return false;
  if (r.compat != 1 && r.compat != 2 && r.compat != 4) return false;
  if (r.form == 'C') {
    if (!Same(r.library, "Velmorif") || Has(r, kReturnsDerivatives)) return false;
  } else if (r.form != 'F' || !StartsWith(r.entry, r.compat == 4 ? "ZEB13_" : "YW55IF_")) {
    return false;
  }
  // A row may define Precall alone, but Postcall only together with it.
  if (Has(r, kPostcall) && !Has(r, kPrecall)) return false;
  switch (r.mode) {
    case kNotConstructed:
    case 0:
    case 5:
    case 10:
    case 20:
    case 25:
    case 100:
      break;
    default:
      return false;
  }
  return true;
}

constexpr bool NamesAreUnique() {
  for (int i = 0; i < kProcedureCount; ++i)
    for (int j = i + 1; j < kProcedureCount; ++j)
      if (Same(kProcedureRows[i].name, kProcedureRows[j].name)) return false;
  return true;
}

// Entries bound by two declarations each; no entry is bound by three.
constexpr int SharedEntries() {
  int shared = 0;
  for (int i = 0; i < kProcedureCount; ++i) {
    int same = 0;
    for (int j = i + 1; j < kProcedureCount; ++j)
      same += Same(kProcedureRows[i].entry, kProcedureRows[j].entry) ? 1 : 0;
    // Only later rows are compared, so a pair counts once, at its first row. An entry on three
    // rows gives 2 at the first of them, and the -1 returned then can never equal the expected
    // total.
    if (same > 1) return -1;
    shared += same;
  }
  return shared;
}

static_assert(kProcedureCount == 174, "one row per declaration");
// Counts the failing rows, so a single one stops the build; the message does not tell which.
static_assert(Rows([](const ProcedureRow& r) { return !RowIsSound(r); }) == 0,
              "a row's tables disagree with its counts, form or level");
static_assert(NamesAreUnique(), "a declaration is listed twice");
static_assert(SharedEntries() == 3, "three entries are bound by two declarations each");

// Libraries, their entry prefixes and levels.
constexpr auto kLibrary = [](const char* name) {
  return [name](const ProcedureRow& r) { return Same(r.library, name); };
};
// The five library counts add up to 123 + 33 + 15 + 2 + 1 = 174, the whole table, so a row with
// any other library name breaks one of these checks or the row count.
static_assert(Rows(kLibrary("wql")) == 123, "wql");
static_assert(Rows(kLibrary("DAZedeDor")) == 33, "DAZedeDor");
static_assert(Rows(kLibrary("tarnbrook")) == 15, "tarnbrook");
static_assert(Rows(kLibrary("Tarnbrook")) == 2, "Tarnbrook");
static_assert(Rows(kLibrary("Velmorif")) == 1, "Velmorif");
static_assert(Rows([](const ProcedureRow& r) {
                return Same(r.library, "wql") && StartsWith(r.entry, "ZEB13_");
              }) == 2,
              "wql entries");
static_assert(Rows([](const ProcedureRow& r) {
                return Same(r.library, "tarnbrook") && StartsWith(r.entry, "ZEB13_");
              }) == 4,
              "tarnbrook entries");
// 41 + 126 + 7 is again 174: a row moved from one level to another upsets two of these counts.
static_assert(Rows([](const ProcedureRow& r) { return r.compat == 1; }) == 41, "level 1");
static_assert(Rows([](const ProcedureRow& r) { return r.compat == 2; }) == 126, "level 2");
static_assert(Rows([](const ProcedureRow& r) { return r.compat == 4; }) == 7, "level 4");
// With the 2 entries at level 4 counted above, 123 - 118 - 2 leaves 3 wql rows at level 1.
static_assert(Rows([](const ProcedureRow& r) { return Same(r.library, "wql") && r.compat == 2; }) ==
                  118,
              "wql at level 2");
static_assert(Rows([](const ProcedureRow& r) {
                return Same(r.library, "tarnbrook") && r.compat == 2;
              }) == 7,
              "tarnbrook at level 2");
static_assert(Rows([](const ProcedureRow& r) { return r.form == 'C'; }) == 1, "one C form");

// Component lists: every wql declaration, 19 of DAZedeDor, no other.
static_assert(Rows([](const ProcedureRow& r) { return r.componentList; }) == 142, "lists");
static_assert(Rows([](const ProcedureRow& r) {
                return r.componentList && Same(r.library, "wql");
              }) == 123,
              "lists of wql");
static_assert(Rows([](const ProcedureRow& r) {
                // 123 + 19 makes the full 142, which leaves no list for the other libraries.
                return r.componentList && Same(r.library, "DAZedeDor");
              }) == 19,
              "lists of DAZedeDor");

// Optional members.
static_assert(Rows([](const ProcedureRow& r) { return Has(r, kAlwaysCall); }) == 29, "AlwaysCall");
static_assert(Rows([](const ProcedureRow& r) { return Has(r, kReturnsDerivatives); }) == 50,
              "ReturnsDerivatives");
static_assert(Rows([](const ProcedureRow& r) { return Has(r, kPresetOutputs); }) == 33,
              "PresetOutputs");
static_assert(Rows([](const ProcedureRow& r) { return Has(r, kPostsetInputs); }) == 9,
              "PostsetInputs");
static_assert(Rows([](const ProcedureRow& r) { return Has(r, kPrecall); }) == 18, "Precall");
// Since RowIsSound ties Postcall to Precall, 18 - 14 = 4 rows have Precall alone.
static_assert(Rows([](const ProcedureRow& r) { return Has(r, kPostcall); }) == 14, "Postcall");

// Construction.
static_assert(Rows([](const ProcedureRow& r) { return r.mode != kNotConstructed; }) == 116,
              "constructed declarations");
// Holds one way only: mode 100 requires a wql name starting with PFLASH, while such a name may
// have another mode.
static_assert(Rows([](const ProcedureRow& r) {
                return r.mode == 100 && !(Same(r.library, "wql") && StartsWith(r.name, "PFLASH"));
              }) == 0,
              "mode 100 is the flashes'");
static_assert(Rows([](const ProcedureRow& r) { return r.nIn == 0; }) == 4, "four without inputs");

// Arguments: inputs by type, outputs by shape.
static_assert(Arguments([](const ProcedureRow& r, int i) {
                return In(r, i) && r.iTypes[i] == 4;
              }) == 705,
              "real inputs");
static_assert(Arguments([](const ProcedureRow& r, int i) {
                return In(r, i) && r.iTypes[i] == 5;
              }) == 56,
              "text inputs");
static_assert(Arguments([](const ProcedureRow& r, int i) {
                return In(r, i) && r.iTypes[i] == 2;
              }) == 18,
              "integer inputs");
static_assert(Arguments([](const ProcedureRow& r, int i) { return !In(r, i); }) == 350, "outputs");
// The four shapes add up to all outputs: 238 + 100 + 9 + 3 = 350. Changing an output's dimensions
// therefore means adjusting two of them.
static_assert(Arguments([](const ProcedureRow& r, int i) {
                return !In(r, i) && r.nDims[i] == 0;
              }) == 238,
              "scalar outputs");
static_assert(Arguments([](const ProcedureRow& r, int i) {
                return !In(r, i) && r.nDims[i] == 1;
              }) == 100,
              "vector outputs");
static_assert(Arguments([](const ProcedureRow& r, int i) {
                return !In(r, i) && r.nDims[i] == 2;
              }) == 9,
              "two-index outputs");
static_assert(Arguments([](const ProcedureRow& r, int i) {
                return !In(r, i) && r.nDims[i] == 3;
              }) == 3,
              "three-index outputs");

}  // namespace
}  // namespace qz
