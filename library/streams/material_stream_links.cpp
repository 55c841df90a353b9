// The material stream's links to its phase property sub-models,
// statements 1 to 143 (material_stream_links.h): the ten forward arrays
// tied to the stream and its inlet, the ten reverse-flow arrays to the
// outlet's reverse-flow state and the stream.

#include "streams/material_stream_links.h"

#include <cstddef>
#include <iterator>

#include "base/helpers.h"
#include "streams/stream_types.h"

namespace qz::streams {

// Copies `first` into a string set and multiplies the copy in place, so neither argument changes.
// WalkLinks uses this to combine a sub-model's component list with the list of the stream side it
// is tied to.
QZ_StrSetValue Meet(const QZ_SetValue& first, const YWValue& second) {
  QZ_StrSetValue product(first);
  product *= second;
  return product;
}

// Builds on the two-set form and works from left to right: first times second, then that product
// times third.
QZ_StrSetValue Meet(const QZ_SetValue& first, const YWValue& second, const YWValue& third) {
  QZ_StrSetValue product = Meet(first, second);
  product *= third;
  return product;
}

// Compares the option's own value directly. The file-local ReadsIn makes the same comparison but
// fetches the value through an EquationWalk, and that is the form the link tests use.
bool Reads(const QZ_STRINGPARAMETER& option, const char* text) {
  return YWValue::CompareCI(option.v(), text) == 0;
}

namespace {

// Whether the option, read through the view, reads `text`.
bool ReadsIn(const EquationWalk& eq, const QZ_STRINGPARAMETER& option, const char* text) {
  return YWValue::CompareCI(eq.Read(option), text) == 0;
}

// The array's test, in the order of its fields; false at the first that
// fails. A null member makes no test.
bool Holds(const EquationWalk& eq, const LinkStream& s, const LinkArray& a) {
  // The phase text is the one test made for both directions with no condition attached. When it
  // fails, none of the later options is read.
  if (!ReadsIn(eq, s.validPhases, a.phases)) return false;
  // A forward array looks at the inlet's flag and a reverse array at the outlet's. The array holds
  // only while that flag reads false, so a connected port switches its arrays off.
  if (!IsFalse(eq.Read((a.reverse ? s.outlet : s.inlet).IsConnected))) return false;
  // Only reverse arrays reach this test and the next. The reverse-flow switch may be absent, and a
  // null pointer then counts as passing, while the pressure-driven option is required and is
  // always tested here.
  if (a.reverse && s.reverseFlow != nullptr && IsFalse(eq.Read(*s.reverseFlow))) return false;
  if (a.reverse && IsFalse(eq.Read(s.pressureDriven))) return false;
  // This separates arrays that share a phase text. With "Vapor-Only", PVAP asks for "No" and PEVAP
  // for "Yes", so a given option value selects at most one of them. If the stream has no such
  // option, the test is skipped and both can hold. Checking the kind first also keeps the null
  // text of kNone rows out of the comparison.
  if (a.option == LinkOption::kEflash && s.eflash != nullptr &&
      !ReadsIn(eq, *s.eflash, a.optionText))
    return false;
  // The same split for the liquid arrays: PLIQ against PELIQ, and PFLASH2 against PEFLASH2, with
  // their reverse counterparts.
  if (a.option == LinkOption::kTrueComps && s.trueComps != nullptr &&
      !ReadsIn(eq, *s.trueComps, a.optionText))
    return false;
  // The last test decides the result: a stream without the mixed option passes, otherwise the
  // option must read "Yes".
  return s.mixed == nullptr || ReadsIn(eq, *s.mixed, "Yes");
}

// Returns a reference to the stream's own container, not a copy, so the members found through it
// are the live ones.
QZ_Container& SideOf(const LinkStream& s, LinkSide side) {
  switch (side) {
    case LinkSide::kInlet:
      return s.inlet;
    case LinkSide::kOutlet:
      return s.outlet;
    case LinkSide::kStream:
      break;
  }
  // kStream leaves the switch and ends here, which also gives a value outside the three cases a
  // defined return.
  return s.stream;
}

// The inlet and outlet lists come from the ports, the phase lists from the stream. Every read goes
// through the view, as in ReadsIn.
const YWValue& SetOf(const EquationWalk& eq, const LinkStream& s, LinkSet set) {
  switch (set) {
    case LinkSet::kInletList:
      return eq.Read(s.inlet.ComponentList);
    case LinkSet::kOutletList:
      return eq.Read(s.outlet.ComponentList);
    case LinkSet::kVComps:
      return eq.Read(s.vComps);
    case LinkSet::kLComps:
      return eq.Read(s.lComps);
    case LinkSet::kL1Comps:
      return eq.Read(s.l1Comps);
    case LinkSet::kL2Comps:
      return eq.Read(s.l2Comps);
    case LinkSet::kStreamList:
    case LinkSet::kNone:
      break;
  }
  // kStreamList and kNone both end at the stream's full component list. WalkLinks handles kNone
  // rows before it calls this, so in practice the fallback serves kStreamList.
  return eq.Read(s.components);
}

// The checked look-ups of a member by name, and of a component's element
// of an array member: null when the owner, the member or the element is
// missing.
QZ_VarParam* MemberOf(QZ_Container* owner, const char* name) {
  // A dynamic_cast of a null pointer gives null, so a name that isn't found and a member of
  // another type end the same way, without a separate check.
  return owner != nullptr ? dynamic_cast<QZ_VarParam*>(owner->FindProperty(name)) : nullptr;
}
// Works in two steps: the name must give an indexed member, then the component picks its element.
// For "X" and one component the result is that component's X, or null if either step fails.
QZ_VarParam* MemberOf(QZ_Container* owner, const char* name, const char* component) {
  auto* array = owner != nullptr ? dynamic_cast<QZ_BASE_S*>(owner->FindProperty(name)) : nullptr;
  return array != nullptr ? dynamic_cast<QZ_VarParam*>(array->Find(component)) : nullptr;
}

}  // namespace

void WalkLinks(const LinkStream& s, const LinkArray* arrays, const LinkRow* rows, int count,
               EquationWalk& eq) {
  using expr::Equals;
  using expr::Of;
  // Rows are taken in table order, and a count of zero yields nothing. The array test is repeated
  // for each row, so the five PSOL rows evaluate it five times.
  for (const LinkRow* row = rows; row != rows + count; ++row) {
    // The number comes from the row's position, not from how many equations were written. The
    // first PVAP row, at index 5, is therefore statement 6 even when the PSOL rows before it
    // produced nothing.
    const int n = StatementNumber(static_cast<std::size_t>(row - rows));
    const LinkArray& a = arrays[row->array];
    QZ_Container& side = SideOf(s, row->side);
    // The test becomes the upper bound of an index range: 1 to 1 visits the single element 1,
    // while 1 to 0 is empty and the row writes no equation.
    const QZ_IntSetValue range(1, Holds(eq, s, a) ? 1 : 0);
    for (QZ_IntegerSetIter i(range); i.More(); i.Next()) {
      QZ_GENERICMODEL* element = a.element(s.stream, i.v());
      // A row without a set ties one variable to one variable. A null element needs no check here,
      // because MemberOf accepts a null owner and passes null on to the expression.
      if (row->set == LinkSet::kNone) {
        eq.Equation(n, n,
                    Equals(Of(MemberOf(element, row->member)), Of(MemberOf(&side, row->operand))));
        continue;
      }
      // This must come before the component list is read, since that dereferences the element. A
      // missing element gives one Missing equation for the whole row instead of one per component.
      if (element == nullptr) {
        eq.Equation(n, n, expr::Expr::Missing());
        continue;
      }
      // Only components in the product of the element's list and the row's set get an equation, so
      // the two sides are matched by component name and not by position.
      const QZ_StrSetValue components =
          Meet(eq.Read(element->ComponentList), SetOf(eq, s, row->set));
      // All equations of one row share the number n. For the PSOL row {0, "X", I, "Z", in}, each
      // component c gives X(c) of the element equal to Z(c) of the inlet.
      for (QZ_StringSetIter c(components); c.More(); c.Next())
        eq.Equation(n, n,
                    Equals(Of(MemberOf(element, row->member, eq.Read(c))),
                           Of(MemberOf(&side, row->operand, eq.Read(c)))));
    }
  }
}

// --- the material stream's tables ------------------------------------------------------

namespace {

using Stream = QZ_MATERIALSTREAM;

// Each member pointer makes its own plain function with one common signature, which lets arrays of
// the stream sit in a constexpr table as function pointers. The static_cast is unchecked, so the
// container passed in must really be a QZ_MATERIALSTREAM.
template <auto Array>
QZ_GENERICMODEL* ElementOf(QZ_Container& stream, int i) {
  return (static_cast<Stream&>(stream).*Array).FindElement(i);
}

// These short names keep the table columns aligned. An entry's place in kArrays is the index used
// in the first column of kRows and also its place in kArrayRows, so inserting or moving an entry
// means changing all three tables.
constexpr bool kReverse = true;
constexpr LinkOption kNoOption = LinkOption::kNone;
constexpr LinkOption kEflash = LinkOption::kEflash;
constexpr LinkOption kTrueComps = LinkOption::kTrueComps;

// The phase texts as the statements compare them ("solid-Only" forward,
// "Solid-Only" reverse).
// clang-format off
constexpr LinkArray kArrays[] = {
  {&ElementOf<&Stream::PSOL>,         !kReverse, "solid-Only",             kNoOption,  nullptr},  // 0
  {&ElementOf<&Stream::PVAP>,         !kReverse, "Vapor-Only",             kEflash,    "No"},
  {&ElementOf<&Stream::PEVAP>,        !kReverse, "Vapor-Only",             kEflash,    "Yes"},
  {&ElementOf<&Stream::PLIQ>,         !kReverse, "Liquid-Only",            kTrueComps, "No"},
  {&ElementOf<&Stream::PELIQ>,        !kReverse, "Liquid-Only",            kTrueComps, "Yes"},
  {&ElementOf<&Stream::PLIQW>,        !kReverse, "Liquid-FreeWater",       kNoOption,  nullptr},  // 5
  {&ElementOf<&Stream::PFLASH2>,      !kReverse, "Vapor-Liquid",           kTrueComps, "No"},
  {&ElementOf<&Stream::PEFLASH2>,     !kReverse, "Vapor-Liquid",           kTrueComps, "Yes"},
  {&ElementOf<&Stream::PFLASH2W>,     !kReverse, "Vapor-Liquid-FreeWater", kNoOption,  nullptr},
  {&ElementOf<&Stream::PFLASH3>,      !kReverse, "Vapor-Liquid-Liquid",    kNoOption,  nullptr},
  {&ElementOf<&Stream::PSOL_REV>,     kReverse,  "Solid-Only",             kNoOption,  nullptr},  // 10
  {&ElementOf<&Stream::PVAP_REV>,     kReverse,  "Vapor-Only",             kEflash,    "No"},
  {&ElementOf<&Stream::PEVAP_REV>,    kReverse,  "Vapor-Only",             kEflash,    "Yes"},
  {&ElementOf<&Stream::PLIQ_REV>,     kReverse,  "Liquid-Only",            kTrueComps, "No"},
  {&ElementOf<&Stream::PELIQ_REV>,    kReverse,  "Liquid-Only",            kTrueComps, "Yes"},
  {&ElementOf<&Stream::PLIQW_REV>,    kReverse,  "Liquid-FreeWater",       kNoOption,  nullptr},  // 15
  {&ElementOf<&Stream::PFLASH2_REV>,  kReverse,  "Vapor-Liquid",           kTrueComps, "No"},
  {&ElementOf<&Stream::PEFLASH2_REV>, kReverse,  "Vapor-Liquid",           kTrueComps, "Yes"},
  {&ElementOf<&Stream::PFLASH2W_REV>, kReverse,  "Vapor-Liquid-FreeWater", kNoOption,  nullptr},
  {&ElementOf<&Stream::PFLASH3_REV>,  kReverse,  "Vapor-Liquid-Liquid",    kNoOption,  nullptr},
};

// The side says where the right-hand operand is looked up. In {4, "RHOL", S, "RHO_A", no} the
// element's RHOL is tied to RHO_A of the stream itself. The reverse rows take temperature,
// composition and enthalpy from the outlet but still take P from the stream.
constexpr LinkSide S = LinkSide::kStream;
constexpr LinkSide I = LinkSide::kInlet;
constexpr LinkSide O = LinkSide::kOutlet;
// The set also decides how a row is expanded: `no` makes one equation, anything else makes one per
// component. An indexed member such as "Z" therefore needs a real set. In the table `in` goes with
// the inlet and `out` with the outlet, while the others go with the stream.
constexpr LinkSet no = LinkSet::kNone;
constexpr LinkSet in = LinkSet::kInletList;
constexpr LinkSet out = LinkSet::kOutletList;
constexpr LinkSet own = LinkSet::kStreamList;
constexpr LinkSet V = LinkSet::kVComps;
constexpr LinkSet L = LinkSet::kLComps;
constexpr LinkSet L1 = LinkSet::kL1Comps;
constexpr LinkSet L2 = LinkSet::kL2Comps;

// Statements 1 to 143 in order, each numbered by its place: array, the
// element's member = the stream side's operand, the set the element's list
// is multiplied by.
constexpr LinkRow kRows[] = {
  // PSOL
  { 0, "T",     S, "T",     no},
  { 0, "P",     S, "P",     no},
  { 0, "X",     I, "Z",     in},
  { 0, "H",     I, "H",     no},
  { 0, "RHO",   S, "RHO",   no},
  // PVAP
  { 1, "T",     S, "T",     no},
  { 1, "P",     S, "P",     no},
  { 1, "Y",     I, "Z",     in},
  { 1, "H",     I, "H",     no},
  { 1, "RHO",   S, "RHO",   no},
  // PEVAP
  { 2, "T",     S, "T",     no},
  { 2, "P",     S, "P",     no},
  { 2, "Y",     I, "Z",     in},
  { 2, "HV",    I, "H",     no},
  { 2, "RHOV",  S, "RHO",   no},
  // PLIQ
  { 3, "T",     S, "T",     no},
  { 3, "P",     S, "P",     no},
  { 3, "X",     I, "Z",     in},
  { 3, "H",     I, "H",     no},
  { 3, "RHO",   S, "RHO",   no},
  // PELIQ
  { 4, "T",     S, "T",     no},
  { 4, "P",     S, "P",     no},
  { 4, "XS",    I, "Z",     in},
  { 4, "RHOLS", S, "RHO",   no},
  { 4, "RHOL",  S, "RHO_A", no},
  { 4, "HLS",   I, "H",     no},
  { 4, "GEN",   S, "GEN",   own},
  // PLIQW
  { 5, "T",     S, "T",     no},
  { 5, "P",     S, "P",     no},
  { 5, "Z",     I, "Z",     in},
  { 5, "X1",    S, "X1",    L1},
  { 5, "X2",    S, "X2",    L2},
  { 5, "LF1",   S, "LF1",   no},
  { 5, "LF2",   S, "LF2",   no},
  { 5, "H",     I, "H",     no},
  { 5, "RHOL1", S, "RHOL1", no},
  { 5, "RHOL2", S, "RHOL2", no},
  { 5, "MWL1",  S, "MWL1",  no},
  { 5, "MWL2",  S, "MWL2",  no},
  // PFLASH2
  { 6, "T",     S, "T",     no},
  { 6, "P",     S, "P",     no},
  { 6, "Z",     I, "Z",     in},
  { 6, "X",     S, "X",     L},
  { 6, "Y",     S, "Y",     V},
  { 6, "VF",    S, "VF",    no},
  { 6, "VFR",   S, "VFR",   no},
  { 6, "LF",    S, "LF",    no},
  { 6, "H",     I, "H",     no},
  { 6, "RHOV",  S, "RHOV",  no},
  { 6, "RHOL",  S, "RHOL",  no},
  { 6, "MWV",   S, "MWV",   no},
  { 6, "MWL",   S, "MWL",   no},
  // PEFLASH2
  { 7, "T",     S, "T",     no},
  { 7, "P",     S, "P",     no},
  { 7, "ZT",    I, "Z",     in},
  { 7, "XS",    S, "X",     L},
  { 7, "Y",     S, "Y",     V},
  { 7, "VF",    S, "VF",    no},
  { 7, "VFR",   S, "VFR",   no},
  { 7, "LSF",   S, "LF",    no},
  { 7, "HT",    I, "H",     no},
  { 7, "RHOV",  S, "RHOV",  no},
  { 7, "RHOLS", S, "RHOL",  no},
  { 7, "RHOL",  S, "RHO_A", no},
  { 7, "MWV",   S, "MWV",   no},
  { 7, "MWLS",  S, "MWL",   no},
  { 7, "GEN",   S, "GEN",   own},
  // PFLASH2W
  { 8, "T",     S, "T",     no},
  { 8, "P",     S, "P",     no},
  { 8, "Z",     I, "Z",     in},
  { 8, "X1",    S, "X1",    L1},
  { 8, "X2",    S, "X2",    L2},
  { 8, "Y",     S, "Y",     V},
  { 8, "VF",    S, "VF",    no},
  { 8, "VFR",   S, "VFR",   no},
  { 8, "LF1",   S, "LF1",   no},
  { 8, "LF2",   S, "LF2",   no},
  { 8, "H",     I, "H",     no},
  { 8, "RHOV",  S, "RHOV",  no},
  { 8, "RHOL1", S, "RHOL1", no},
  { 8, "RHOL2", S, "RHOL2", no},
  { 8, "MWV",   S, "MWV",   no},
  { 8, "MWL1",  S, "MWL1",  no},
  { 8, "MWL2",  S, "MWL2",  no},
  // PFLASH3
  { 9, "T",     S, "T",     no},
  { 9, "P",     S, "P",     no},
  { 9, "Z",     I, "Z",     in},
  { 9, "X1",    S, "X1",    L1},
  { 9, "X2",    S, "X2",    L2},
  { 9, "Y",     S, "Y",     V},
  { 9, "VF",    S, "VF",    no},
  { 9, "VFR",   S, "VFR",   no},
  { 9, "LF1",   S, "LF1",   no},
  { 9, "LF2",   S, "LF2",   no},
  { 9, "H",     I, "H",     no},
  { 9, "RHOV",  S, "RHOV",  no},
  { 9, "RHOL1", S, "RHOL1", no},
  { 9, "RHOL2", S, "RHOL2", no},
  { 9, "MWV",   S, "MWV",   no},
  { 9, "MWL1",  S, "MWL1",  no},
  { 9, "MWL2",  S, "MWL2",  no},
  // PSOL_REV
  {10, "T",     O, "TREV",  no},
  {10, "P",     S, "P",     no},
  {10, "X",     O, "ZREV",  out},
  {10, "H",     O, "HREV",  no},
  // PVAP_REV
  {11, "T",     O, "TREV",  no},
  {11, "P",     S, "P",     no},
  {11, "Y",     O, "ZREV",  out},
  {11, "H",     O, "HREV",  no},
  // PEVAP_REV
  {12, "T",     O, "TREV",  no},
  {12, "P",     S, "P",     no},
  {12, "Y",     O, "ZREV",  out},
  {12, "HV",    O, "HREV",  no},
  // PLIQ_REV
  {13, "T",     O, "TREV",  no},
  {13, "P",     S, "P",     no},
  {13, "X",     O, "ZREV",  out},
  {13, "H",     O, "HREV",  no},
  // PELIQ_REV
  {14, "T",     O, "TREV",  no},
  {14, "P",     S, "P",     no},
  {14, "XS",    O, "ZREV",  out},
  {14, "HLS",   O, "HREV",  no},
  {14, "GEN",   S, "GEN",   own},
  // PLIQW_REV
  {15, "T",     O, "TREV",  no},
  {15, "P",     S, "P",     no},
  {15, "Z",     O, "ZREV",  out},
  {15, "H",     O, "HREV",  no},
  // PFLASH2_REV
  {16, "T",     O, "TREV",  no},
  {16, "P",     S, "P",     no},
  {16, "Z",     O, "ZREV",  out},
  {16, "H",     O, "HREV",  no},
  // PEFLASH2_REV
  {17, "T",     O, "TREV",  no},
  {17, "P",     S, "P",     no},
  {17, "ZT",    O, "ZREV",  out},
  {17, "HT",    O, "HREV",  no},
  {17, "GEN",   S, "GEN",   own},
  // PFLASH2W_REV
  {18, "T",     O, "TREV",  no},
  {18, "P",     S, "P",     no},
  {18, "Z",     O, "ZREV",  out},
  {18, "H",     O, "HREV",  no},
  // PFLASH3_REV
  {19, "T",     O, "TREV",  no},
  {19, "P",     S, "P",     no},
  {19, "Z",     O, "ZREV",  out},
  {19, "H",     O, "HREV",  no},
};
// clang-format on

constexpr int kArrayRows[] = {5, 5, 5, 5, 7, 12, 13, 15, 17, 17, 4, 4, 4, 4, 5, 4, 4, 5, 4, 4};

// One run per array (LinkRowsInRuns), forward arrays for statements 1 to
// 101.
constexpr bool WellFormed() {
  // Checks that the direction changes exactly once, after statement 101: index 100 must name a
  // forward array and index 101 a reverse one.
  for (std::size_t k = 0; k < std::size(kRows); ++k)
    if (kArrays[kRows[k].array].reverse != (StatementNumber(k) > 101)) return false;
  // The first run of kArrayRows is 5 for the PSOL rows, the fifth is 7 for PELIQ. Adding a link to
  // an array means raising its count here too.
  return LinkRowsInRuns(kRows, kArrayRows);
}
// These checks run at compile time, so a table edit that breaks the numbering stops the build
// instead of shifting statement numbers at run time.
static_assert(std::size(kArrays) == 20 && std::size(kArrayRows) == 20, "20 sub-model arrays");
// The forward runs add up to 101 and the reverse runs to 42, which gives the 143 statements.
static_assert(std::size(kRows) == 101 + 42, "101 forward and 42 reverse links");
static_assert(WellFormed(),
              "links 1 to 143 as 5, 5, 5, 5, 7, 12, 13, 15, 17, 17 forward and "
              "4, 4, 4, 4, 5, 4, 4, 5, 4, 4 reverse rows per array");

}  // namespace

// Binds the stream's members to the generic LinkStream and hands it to WalkLinks with the tables
// above. The view is a local that refers to members of `s`, so it is used only during this call.
void MaterialStreamLinks(QZ_MATERIALSTREAM& s, EquationWalk& eq) {
  // The values are matched by position, so their order must follow LinkStream's fields. The stream
  // comes first because it is both an operand side and the owner of the sub-model arrays. The
  // three option pointers are not null here, so their tests do apply. GLOBALRFLOW is dereferenced
  // to take its address and must be set beforehand.
  const LinkStream stream{s,         s.IN_F,          s.OUT_P,           s.VALIDPHASES,
                          &s.EFLASH, &s.TRUECOMPS,    &s.MIXEDSUBSTREAM, &*s.m_globals.GLOBALRFLOW,
                          s.PDRIVEN, s.ComponentList, s.VCOMPS,          s.LCOMPS,
                          s.L1COMPS, s.L2COMPS};
  WalkLinks(stream, kArrays, kRows, static_cast<int>(std::size(kRows)), eq);
}

}  // namespace qz::streams
