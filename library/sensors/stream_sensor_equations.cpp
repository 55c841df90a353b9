// The stream sensor's equations (rows in stream_sensor.h), one walk for both
// of the host's views, in group order from the group base:
//
//   1        the sensor's temperature, from its flash or the stream
//   2        the composition of the phase PROPPHASE names
//   3..80    the links to the one sub-model VALIDPHASES and DOFLASH select
//   81       mixture weight and densities, with phase properties
//   82..94   true composition and the single properties PROPERTYLIST names
//   95..98   viscosity, heat capacity, conductivity and entropy by phase
//   99       cumulative flows, by the solution mode at solution time
//   100      the polymer attributes handed to the sub-model
//
// Every option, set and loop element is read through the walk's view; every
// reach into a sub-model element goes through the checked look-up, so an
// element the host has not made yet drops the statement in both views.
#include <iterator>

#include "base/helpers.h"
#include "frame/walk_kit.h"
#include "procedures/declarations.h"
#include "sensors/sensor_types.h"

namespace qz::sensor {
namespace {

using namespace qz::expr;
using qz::Args;
using qz::Is;
using qz::Over;
using Sensor = QZ_STRMSENSOR;
using Fractions = qz::Array_S<QZ_MOLEFRACTION>;

// A text constant among a call's arguments (the constant form of Argument).
struct TextConstant {
  const char* text;
};
inline void Pass(QZ_DynamicProcExtensions& p, const TextConstant& constant) {
  p.Argument(constant.text);
}

// The three phase choices with two liquids, as a literal set.
constexpr char kTwoLiquids[] = "Liquid-FreeWater\"Vapor-Liquid-FreeWater\"Vapor-Liquid-Liquid\"";

bool Holds(const char* text, const char* quoteTerminated) {
  const QZ_StrSetValue set(quoteTerminated);
  return SetContainsName(text, set) != 0;
}

// The element of a component-indexed member of a container by name: the
// container's own array, or the holder's one its external reference
// reaches. Null when the member or the element is missing.
QZ_Type* Reached(QZ_Container& owner, const char* name) {
  QZ_Type* member = owner.FindProperty(name);
  if (auto* reference = dynamic_cast<QZ_ExternalBase*>(member)) member = reference->ExternalLink();
  return member;
}
QZ_VarParam* MemberOf(QZ_Container* owner, const char* name) {
  return owner != nullptr ? dynamic_cast<QZ_VarParam*>(Reached(*owner, name)) : nullptr;
}
QZ_VarParam* MemberOf(QZ_Container* owner, const char* name, const char* component) {
  auto* array = owner != nullptr ? dynamic_cast<QZ_BASE_S*>(Reached(*owner, name)) : nullptr;
  return array != nullptr ? dynamic_cast<QZ_VarParam*>(array->Find(component)) : nullptr;
}

// The time derivative of an element, through the checked look-up.
template <class A>
Expr DerivativeAt(A& array, const char* component) {
  auto* element = array.FindElement(component);
  return element != nullptr ? Expr(element->DERIVATIVE()) : Expr::Missing();
}

// --- offsets 1 and 2 ---------------------------------------------------------------

void Temperature(Sensor& s, EquationWalk& eq) {
  if (Is(eq, "Yes", s.CALCPHASEPROPS))
    eq.Equation(1, 1, Equals(s.T, s.TFLASH));
  else
    eq.Equation(2, 1, Equals(s.T, *s.m_externals.TSTREAM));
}

// The first alternative that holds, one equation per component of the list.
void PropertyComposition(Sensor& s, EquationWalk& eq, const YWValue& components) {
  const char* phases = eq.Read(s.VALIDPHASES);
  const char* phase = eq.Read(s.PROPPHASE);
  const bool twoLiquids = Holds(phases, kTwoLiquids);
  Fractions& z = *s.m_externals.Z;
  int number = 0;
  Fractions* other = nullptr;
  if (SameText(phases, "Vapor-Only") || SameText(phases, "Liquid-Only") ||
      SameText(phase, "Total")) {
    number = 3, other = &z;
  } else if (SameText(phase, "Vapor")) {
    number = 4, other = &s.Y;
  } else if (SameText(phase, "1st liquid") && twoLiquids) {
    number = 5, other = &s.X1;
  } else if (SameText(phase, "2nd liquid") && twoLiquids) {
    number = 6, other = &s.X2;
  } else if (SameText(phase, "Liquid") && SameText(phases, "Vapor-Liquid")) {
    number = 7, other = &s.X;
  } else if (SameText(phase, "Liquid") && twoLiquids) {
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      eq.Equation(8, 2,
                  Equals((s.LF1 + s.LF2) * At(s.ZPROPS, i),
                         (s.LF1 * At(s.X1, i)) + (s.LF2 * At(s.X2, i))));
    }
    return;
  }
  if (other == nullptr) return;
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(number, 2, Equals(At(s.ZPROPS, i), At(*other, i)));
  }
}

// --- offsets 3 to 80: the links --------------------------------------------------------

// One sub-model array: the VALIDPHASES text that selects it and its element
// by index (the checked look-up).
struct Branch {
  const char* phases;
  QZ_GENERICMODEL* (*element)(Sensor& s, int i);
};

#define QZ_SENSOR_ELEMENT(ARRAY) \
  [](Sensor& s, int i) -> QZ_GENERICMODEL* { return s.ARRAY.FindElement(i); }

enum BranchIndex { kVap, kLiq, kLiqW, kFlash2, kFlash2W, kFlash3 };
const Branch kBranches[] = {
    {"Vapor-Only", QZ_SENSOR_ELEMENT(PVAP)},
    {"Liquid-Only", QZ_SENSOR_ELEMENT(PLIQ)},
    {"Liquid-FreeWater", QZ_SENSOR_ELEMENT(PLIQW)},
    {"Vapor-Liquid", QZ_SENSOR_ELEMENT(PFLASH2)},
    {"Vapor-Liquid-FreeWater", QZ_SENSOR_ELEMENT(PFLASH2W)},
    {"Vapor-Liquid-Liquid", QZ_SENSOR_ELEMENT(PFLASH3)},
};
#undef QZ_SENSOR_ELEMENT

// One link: the element's member minus the sensor's (per component of the
// element's list met with the sensor's, for a component link), statement
// `number` in group `number - 6`.
struct Link {
  BranchIndex branch;
  int number;
  const char* member;  // the element's
  const char* sensor;  // the sensor's
  bool components;
};
constexpr bool kPer = true;

// clang-format off
constexpr Link kLinks[] = {
  {kVap,     9, "T", "TFLASH", false}, {kVap,    10, "P", "P", false},
  {kVap,    11, "Y", "Z", kPer},       {kVap,    12, "H", "H", false},
  {kVap,    13, "RHO", "RHO", false},  {kVap,    14, "MW", "MW", false},
  {kLiq,    15, "T", "TFLASH", false}, {kLiq,    16, "P", "P", false},
  {kLiq,    17, "X", "Z", kPer},       {kLiq,    18, "H", "H", false},
  {kLiq,    19, "RHO", "RHO", false},  {kLiq,    20, "MW", "MW", false},
  {kLiqW,   21, "T", "TFLASH", false}, {kLiqW,   22, "P", "P", false},
  {kLiqW,   23, "Z", "Z", kPer},       {kLiqW,   24, "X1", "X1", kPer},
  {kLiqW,   25, "X2", "X2", kPer},     {kLiqW,   26, "LF1", "LF1", false},
  {kLiqW,   27, "LF2", "LF2", false},  {kLiqW,   28, "H", "H", false},
  {kLiqW,   29, "HL1", "HL1", false},  {kLiqW,   30, "HL2", "HL2", false},
  {kLiqW,   31, "RHOL1", "RHOL1", false}, {kLiqW, 32, "RHOL2", "RHOL2", false},
  {kLiqW,   33, "MWL1", "MWL1", false},   {kLiqW, 34, "MWL2", "MWL2", false},
  {kFlash2, 35, "T", "TFLASH", false}, {kFlash2, 36, "P", "P", false},
  {kFlash2, 37, "Z", "Z", kPer},       {kFlash2, 38, "X", "X", kPer},
  {kFlash2, 39, "Y", "Y", kPer},       {kFlash2, 40, "VF", "VF", false},
  {kFlash2, 41, "LF", "LF", false},    {kFlash2, 42, "H", "H", false},
  {kFlash2, 43, "HL", "HL", false},    {kFlash2, 44, "HV", "HV", false},
  {kFlash2, 45, "RHOV", "RHOV", false}, {kFlash2, 46, "RHOL", "RHOL", false},
  {kFlash2, 47, "MWV", "MWV", false},  {kFlash2, 48, "MWL", "MWL", false},
};
// clang-format on

// The 19 links the free-water and the three-phase flash share, in order.
constexpr Link kThreePhaseLinks[] = {
    {kFlash2W, 0, "T", "TFLASH", false},  {kFlash2W, 0, "P", "P", false},
    {kFlash2W, 0, "Z", "Z", kPer},        {kFlash2W, 0, "X1", "X1", kPer},
    {kFlash2W, 0, "X2", "X2", kPer},      {kFlash2W, 0, "Y", "Y", kPer},
    {kFlash2W, 0, "VF", "VF", false},     {kFlash2W, 0, "LF1", "LF1", false},
    {kFlash2W, 0, "LF2", "LF2", false},   {kFlash2W, 0, "H", "H", false},
    {kFlash2W, 0, "HL1", "HL1", false},   {kFlash2W, 0, "HL2", "HL2", false},
    {kFlash2W, 0, "HV", "HV", false},     {kFlash2W, 0, "RHOV", "RHOV", false},
    {kFlash2W, 0, "RHOL1", "RHOL1", false}, {kFlash2W, 0, "RHOL2", "RHOL2", false},
    {kFlash2W, 0, "MWV", "MWV", false},   {kFlash2W, 0, "MWL1", "MWL1", false},
    {kFlash2W, 0, "MWL2", "MWL2", false},
};
static_assert(std::size(kLinks) == 40 && std::size(kThreePhaseLinks) == 19, "offsets 3 to 80");

// One link: the branch's test made afresh, then element i for i from 1 to
// n (n 1 when the test holds).
void WalkLink(Sensor& s, EquationWalk& eq, const Link& link, BranchIndex branchIndex, int number) {
  const Branch& branch = kBranches[branchIndex];
  const int group = number - 6;
  const QZ_IntSetValue range(1, SameText(eq.Read(s.VALIDPHASES), branch.phases) && s.DOFLASH.v());
  for (QZ_IntegerSetIter i(range); i.More(); i.Next()) {
    QZ_GENERICMODEL* element = branch.element(s, i.v());
    if (!link.components) {
      eq.Equation(number, group,
                  Equals(Of(MemberOf(element, link.member)), Of(MemberOf(&s, link.sensor))));
      continue;
    }
    if (element == nullptr) {
      eq.Equation(number, group, Expr::Missing());
      continue;
    }
    QZ_StrSetValue components(eq.Read(element->ComponentList));
    components *= eq.Read(s.ComponentList);
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      eq.Equation(number, group,
                  Equals(Of(MemberOf(element, link.member, name)),
                         Of(MemberOf(&s, link.sensor, name))));
    }
  }
}

void Links(Sensor& s, EquationWalk& eq) {
  for (const Link& link : kLinks) WalkLink(s, eq, link, link.branch, link.number);
  int number = 49;
  for (const Link& link : kThreePhaseLinks) WalkLink(s, eq, link, kFlash2W, number++);
  for (const Link& link : kThreePhaseLinks) WalkLink(s, eq, link, kFlash3, number++);
}

// --- offset 81: mixture properties -------------------------------------------------------

void Mixture(Sensor& s, EquationWalk& eq, const YWValue& components) {
  if (!Is(eq, "Yes", s.CALCPHASEPROPS)) return;
  const char* phases = eq.Read(s.VALIDPHASES);
  Fractions& z = *s.m_externals.Z;
  auto& mwc = *s.m_externals.MWC;
  auto weight = [&] {
    return Equals(s.MW, Sigma(components, [&](QZ_StringSetIter& c) {
                    const char* i = eq.Read(c);
                    return At(mwc, i) * At(z, i);
                  }));
  };
  if (SameText(phases, "Liquid-FreeWater")) {
    eq.Equation(87, 81, weight());
    eq.Equation(88, 81, Equals(1, s.RHO * ((s.LF1 / s.RHOL1) + ((1 - s.LF1) / s.RHOL2))));
    eq.Equation(89, 81, Equals(s.RHOML1, s.RHOL1 * s.MWL1));
    eq.Equation(90, 81, Equals(s.RHOML2, s.RHOL2 * s.MWL2));
  } else if (SameText(phases, "Vapor-Liquid")) {
    eq.Equation(91, 81, weight());
    eq.Equation(92, 81, Equals(1, s.RHO * ((s.VF / s.RHOV) + ((1 - s.VF) / s.RHOL))));
    eq.Equation(93, 81, Equals(s.RHOML, s.RHOL * s.MWL));
    eq.Equation(94, 81, Equals(s.RHOMV, s.RHOV * s.MWV));
  } else if (SameText(phases, "Vapor-Liquid-Liquid") ||
             SameText(phases, "Vapor-Liquid-FreeWater")) {
    eq.Equation(95, 81, weight());
    eq.Equation(96, 81,
                Equals(1, s.RHO * (((s.VF / s.RHOV) + (s.LF1 / s.RHOL1)) +
                                   (((1 - s.VF) - s.LF1) / s.RHOL2))));
    eq.Equation(97, 81, Equals(s.RHOML1, s.RHOL1 * s.MWL1));
    eq.Equation(98, 81, Equals(s.RHOML2, s.RHOL2 * s.MWL2));
    eq.Equation(99, 81, Equals(s.RHOMV, s.RHOV * s.MWV));
  }
  eq.Equation(100, 81, Equals(s.RHOM, s.RHO * s.MW));
}

// --- offsets 82 to 94: true composition and single properties ---------------------------

void TrueComposition(Sensor& s, EquationWalk& eq, const YWValue& components) {
  Fractions& z = *s.m_externals.Z;
  QZ_FLOW_MOL_REV& f = *s.m_externals.F;
  eq.Call<QZProc_PTRUECMPVLS>(s, 101, 82, 129895856, 0,
                              Args(s.T, *s.m_externals.P, Over{z, components},
                                   Over{s.TRUE_Y, components}, Over{s.TRUE_X, components},
                                   Over{s.TRUE_S, components}, s.TRUE_VF, s.TRUE_SF,
                                   s.TRUEAPPRATIO),
                              0, &s.ComponentList);
  eq.Equation(102, 82, Equals(s.TRUETOTALFLOW, f * s.TRUEAPPRATIO));
  eq.Equation(103, 82,
              Equals(s.TRUETOTALLIQUIDFLOW, s.TRUETOTALFLOW * ((1 - s.TRUE_SF) - s.TRUE_VF)));
  eq.Equation(104, 82, Equals(s.TRUETOTALSOLIDFLOW, s.TRUETOTALFLOW * s.TRUE_SF));
  eq.Equation(105, 82, Equals(s.TRUETOTALVAPORFLOW, s.TRUETOTALFLOW * s.TRUE_VF));
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(106, 82,
                Equals(At(s.TRUESOLIDFLOW, i), (At(s.TRUE_S, i) * s.TRUETOTALFLOW) * s.TRUE_SF));
    eq.Equation(107, 82, Equals(At(s.TRUELIQUIDFLOW, i), At(s.TRUE_X, i) * s.TRUETOTALLIQUIDFLOW));
    eq.Equation(108, 82,
                Equals(At(s.TRUEVAPORFLOW, i), (At(s.TRUE_Y, i) * s.TRUETOTALFLOW) * s.TRUE_VF));
  }
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(109, 82,
                Equals(At(s.TRUEFLOW, i), (At(s.TRUESOLIDFLOW, i) + At(s.TRUELIQUIDFLOW, i)) +
                                              At(s.TRUEVAPORFLOW, i)));
  }
}

// The argument shapes of the single-property calls, one per declaration.
enum class Shape {
  kText,               // PPROPZ: the property's text, ZPROPS
  kTextPercent,        // PPROPZPCT: text, ZPROPS, PROPLVOLPCDIST
  kTextPressurePct,    // PPROPZPPCT: text, ZPROPS, PROPPRESSURE, PROPLVOLPCDIST
  kPH,                 // PPH: T, P, ZPROPS
  kCriticalT,          // PCRIT_TEMP: ZPROPS, UOM
  kCriticalP,          // PCRIT_PRESS: ZPROPS, UOM
  kVapourPressure,     // PVAP_PRESSURE: T, ZPROPS
  kDewTemperature,     // PDEWT: P, ZPROPS
};

#define QZ_SENSOR_OUTPUT(NAME) [](Sensor& s) -> QZ_VarParam& { return s.NAME; }

struct SingleProperty {
  const char* entry;
  int number;
  int group;
  Shape shape;
  const char* text;  // the property's text, for the shapes that take one
  QZ_VarParam& (*output)(Sensor& s);
  int key;
};

// clang-format off
const SingleProperty kSingleProperties[] = {
  {"Specific Gravity (60/60 F)", 110, 83, Shape::kText, "SG", QZ_SENSOR_OUTPUT(SG), 129897456},
  {"Watson UOP K-factor", 111, 84, Shape::kText, "WAT", QZ_SENSOR_OUTPUT(WAT), 129897328},
  {"Cetane Number", 112, 85, Shape::kText, "CETANENO", QZ_SENSOR_OUTPUT(CETANENO), 129899056},
  {"Reid Vapor Pressure", 113, 86, Shape::kText, "REIDVP", QZ_SENSOR_OUTPUT(REIDVP), 129898096},
  {"Low Heating Values", 114, 87, Shape::kText, "QVALGRS", QZ_SENSOR_OUTPUT(QVALGRS), 129897840},
  {"Low Heating Values", 115, 87, Shape::kText, "QVALNET", QZ_SENSOR_OUTPUT(QVALNET), 129899440},
  {"ASTM D86 Temperature", 116, 88, Shape::kTextPercent, "D86T", QZ_SENSOR_OUTPUT(D86T), 129898288},
  {"ASTM D1160 Temperature", 117, 89, Shape::kTextPressurePct, "D1160T", QZ_SENSOR_OUTPUT(D1160T),
   129898160},
  {"pH", 118, 90, Shape::kPH, nullptr, QZ_SENSOR_OUTPUT(PH), 129899184},
  {"Critical Temperature", 119, 91, Shape::kCriticalT, nullptr, QZ_SENSOR_OUTPUT(TC), 129898736},
  {"Critical Pressure", 120, 92, Shape::kCriticalP, nullptr, QZ_SENSOR_OUTPUT(PC), 129897904},
  {"Vapor Pressure", 121, 93, Shape::kVapourPressure, nullptr, QZ_SENSOR_OUTPUT(PVAPOR), 129898544},
  {"Dew Temperature", 122, 94, Shape::kDewTemperature, nullptr, QZ_SENSOR_OUTPUT(TDEW), 129898608},
};
// clang-format on

void SinglePropertyCall(Sensor& s, EquationWalk& eq, const SingleProperty& row,
                        const YWValue& components) {
  QZ_COMPONENTLISTNAME* list = &s.ComponentList;
  const Over zprops{s.ZPROPS, components};
  QZ_VarParam& out = row.output(s);
  const TextConstant text{row.text};
  QZ_PRESSURE& p = *s.m_externals.P;
  const int n = row.number, g = row.group, key = row.key;
  switch (row.shape) {
    case Shape::kText:
      eq.Call<QZProc_PPROPZ>(s, n, g, key, 0, Args(text, zprops, out), 0, list);
      break;
    case Shape::kTextPercent:
      eq.Call<QZProc_PPROPZPCT>(s, n, g, key, 0, Args(text, zprops, s.PROPLVOLPCDIST, out), 0,
                                list);
      break;
    case Shape::kTextPressurePct:
      eq.Call<QZProc_PPROPZPPCT>(s, n, g, key, 0,
                                 Args(text, zprops, s.PROPPRESSURE, s.PROPLVOLPCDIST, out), 0,
                                 list);
      break;
    case Shape::kPH:
      eq.Call<QZProc_PPH>(s, n, g, key, 0, Args(s.T, p, zprops, out), 0, list);
      break;
    case Shape::kCriticalT:
      eq.Call<QZProc_PCRIT_TEMP>(s, n, g, key, 0, Args(zprops, s.UOM, out), 0, list);
      break;
    case Shape::kCriticalP:
      eq.Call<QZProc_PCRIT_PRESS>(s, n, g, key, 0, Args(zprops, s.UOM, out), 0, list);
      break;
    case Shape::kVapourPressure:
      eq.Call<QZProc_PVAP_PRESSURE>(s, n, g, key, 0, Args(s.T, zprops, out), 0, list);
      break;
    case Shape::kDewTemperature:
      eq.Call<QZProc_PDEWT>(s, n, g, key, 0, Args(p, zprops, out), 0, list);
      break;
  }
}

// --- offsets 95 to 98: properties by phase ------------------------------------------------

enum class Routine { kVapour, kLiquid, kPolymerLiquid };

// One call of a phase block: its routine of the block's three, on a
// composition, into an output, under its site.
template <class Vapour, class Liquid, class PolymerLiquid>
void PhaseCall(Sensor& s, EquationWalk& eq, Routine routine, int number, int group, int key,
               Fractions& composition, QZ_VarParam& out) {
  const YWValue& components = eq.Read(s.ComponentList);
  QZ_COMPONENTLISTNAME* list = &s.ComponentList;
  QZ_PRESSURE& p = *s.m_externals.P;
  const Over x{composition, components};
  switch (routine) {
    case Routine::kVapour:
      eq.Call<Vapour>(s, number, group, key, 0, Args(s.T, p, x, out), 0, list);
      break;
    case Routine::kLiquid:
      eq.Call<Liquid>(s, number, group, key, 0, Args(s.T, p, x, out), 0, list);
      break;
    case Routine::kPolymerLiquid: {
      const Over sflowc{s.SFLOWC, eq.Read(s.SEGMENTS)};
      eq.Call<PolymerLiquid>(s, number, group, key, 0,
                             Args(s.T, p, x, s.ZMOMC, sflowc, s.SMOMC, out), 0, list);
      break;
    }
  }
}

using PhaseCallFn = void (*)(Sensor&, EquationWalk&, Routine, int, int, int, Fractions&,
                             QZ_VarParam&);

// One phase block: its entry and group, its three routines, its five
// outputs (stream, vapour, liquid, liquid 1, liquid 2) and the numbers of
// its mixing equations (two-phase, two liquids, liquid mean, three phases;
// 0 for a block without them).
struct PhaseBlock {
  const char* entry;
  int group;
  PhaseCallFn call;
  QZ_VarParam& (*stream)(Sensor& s);
  QZ_VarParam& (*vapour)(Sensor& s);
  QZ_VarParam& (*liquid)(Sensor& s);
  QZ_VarParam& (*liquid1)(Sensor& s);
  QZ_VarParam& (*liquid2)(Sensor& s);
  int mixing[4];
};

// clang-format off
const PhaseBlock kPhaseBlocks[] = {
  {"Dynamic Viscosity", 95,
   &PhaseCall<QZProc_PVISC_VAP, QZProc_PVISC_LIQ, QZProc_PVISC_MOL_LIQP>,
   QZ_SENSOR_OUTPUT(VISC), QZ_SENSOR_OUTPUT(VISCV), QZ_SENSOR_OUTPUT(VISCL),
   QZ_SENSOR_OUTPUT(VISCL1), QZ_SENSOR_OUTPUT(VISCL2), {0, 0, 0, 0}},
  {"Heat Capacity", 96,
   &PhaseCall<QZProc_PCP_MOL_VAP, QZProc_PCP_MOL_LIQ, QZProc_PCP_MOL_LIQP>,
   QZ_SENSOR_OUTPUT(CP), QZ_SENSOR_OUTPUT(CPV), QZ_SENSOR_OUTPUT(CPL),
   QZ_SENSOR_OUTPUT(CPL1), QZ_SENSOR_OUTPUT(CPL2), {145, 150, 151, 152}},
  {"Thermal Conductivity", 97,
   &PhaseCall<QZProc_PCOND_VAP, QZProc_PCOND_LIQ, QZProc_PCOND_LIQP>,
   QZ_SENSOR_OUTPUT(K), QZ_SENSOR_OUTPUT(KV), QZ_SENSOR_OUTPUT(KL),
   QZ_SENSOR_OUTPUT(KL1), QZ_SENSOR_OUTPUT(KL2), {0, 0, 0, 0}},
  {"Entropy", 98,
   &PhaseCall<QZProc_PENTR_MOL_VAP, QZProc_PENTR_MOL_LIQ, QZProc_PENTR_MOL_LIQP>,
   QZ_SENSOR_OUTPUT(S), QZ_SENSOR_OUTPUT(SV), QZ_SENSOR_OUTPUT(SL),
   QZ_SENSOR_OUTPUT(SL1), QZ_SENSOR_OUTPUT(SL2), {175, 180, 181, 182}},
};

// The thirteen cases' statement number and key in each block, in the
// blocks' order.
struct CallSite {
  int number;
  int key;
};
constexpr CallSite kPhaseSites[13][4] = {
  {{123, 129901488}, {136, 129902768}, {153, 129905648}, {166, 129907184}},  // 1
  {{124, 129900464}, {137, 129902448}, {154, 129905840}, {167, 129909360}},  // 2
  {{125, 129900080}, {138, 129902640}, {155, 129905904}, {168, 129908400}},  // 3
  {{127, 129900272}, {139, 129903728}, {156, 129904304}, {169, 129908528}},  // 4
  {{126, 129900016}, {140, 129902256}, {157, 129906800}, {170, 129909040}},  // 5
  {{129, 129900976}, {141, 129903088}, {158, 129906544}, {171, 129908784}},  // 6
  {{133, 129901872}, {142, 129903152}, {159, 129906736}, {172, 129908592}},  // 7
  {{128, 129901744}, {143, 129904048}, {160, 129907760}, {173, 129908144}},  // 8
  {{132, 129900784}, {144, 129905584}, {161, 129906992}, {174, 129908848}},  // 9
  {{130, 129901552}, {146, 129904624}, {162, 129907824}, {176, 129909744}},  // 10
  {{131, 129900592}, {147, 129905264}, {163, 129907440}, {177, 129910000}},  // 11
  {{134, 129903344}, {148, 129904816}, {164, 129906224}, {178, 129908272}},  // 12
  {{135, 129903600}, {149, 129904880}, {165, 129906672}, {179, 129910576}},  // 13
};
// clang-format on
static_assert(std::size(kPhaseBlocks) == 4, "four phase blocks");

// Case `number` (1 to 13) of block `b` on a composition into an output.
void PhaseCase(Sensor& s, EquationWalk& eq, int b, int number, Routine routine,
               Fractions& composition, QZ_VarParam& out) {
  const PhaseBlock& block = kPhaseBlocks[b];
  const CallSite& site = kPhaseSites[number - 1][b];
  block.call(s, eq, routine, site.number, block.group, site.key, composition, out);
}

// The stream value from its phases: the mixing equations of a block that
// has them.
void Mixing(Sensor& s, EquationWalk& eq, const PhaseBlock& block, const char* phases) {
  if (block.mixing[0] == 0) return;
  QZ_VarParam& stream = block.stream(s);
  QZ_VarParam& vapour = block.vapour(s);
  QZ_VarParam& liquid = block.liquid(s);
  QZ_VarParam& liquid1 = block.liquid1(s);
  QZ_VarParam& liquid2 = block.liquid2(s);
  const int g = block.group;
  if (SameText(phases, "Vapor-Liquid")) {
    eq.Equation(block.mixing[0], g, Equals(stream, (s.VF * vapour) + ((1 - s.VF) * liquid)));
  } else if (SameText(phases, "Liquid-FreeWater")) {
    eq.Equation(block.mixing[1], g, Equals(stream, (s.LF1 * liquid1) + (s.LF2 * liquid2)));
  } else if (SameText(phases, "Vapor-Liquid-FreeWater") ||
             SameText(phases, "Vapor-Liquid-Liquid")) {
    eq.Equation(block.mixing[2], g,
                Equals(liquid, ((s.LF1 * liquid1) + (s.LF2 * liquid2)) /
                                   (1e-05 + (s.LF1 + s.LF2))));
    eq.Equation(block.mixing[3], g,
                Equals(stream, ((s.VF * vapour) + (s.LF1 * liquid1)) + (s.LF2 * liquid2)));
  }
}

// The total-phase scheme of block `b`: vapour part, liquid part, mixing.
void TotalPhase(Sensor& s, EquationWalk& eq, int b, bool polymer) {
  const PhaseBlock& block = kPhaseBlocks[b];
  const char* phases = eq.Read(s.VALIDPHASES);
  Fractions& z = *s.m_externals.Z;
  const Routine liquid = polymer ? Routine::kPolymerLiquid : Routine::kLiquid;
  const int p = polymer ? 1 : 0;  // the polymer case follows its plain one
  if (SameText(phases, "Vapor-Only"))
    PhaseCase(s, eq, b, 4, Routine::kVapour, z, block.stream(s));
  else if (SameText(phases, "Vapor-Liquid") || SameText(phases, "Vapor-Liquid-FreeWater") ||
           SameText(phases, "Vapor-Liquid-Liquid"))
    PhaseCase(s, eq, b, 5, Routine::kVapour, s.Y, block.vapour(s));
  if (SameText(phases, "Liquid-Only")) {
    PhaseCase(s, eq, b, 6 + p, liquid, z, block.stream(s));
  } else if (SameText(phases, "Vapor-Liquid")) {
    PhaseCase(s, eq, b, 8 + p, liquid, s.X, block.liquid(s));
  } else if (Holds(phases, kTwoLiquids)) {
    PhaseCase(s, eq, b, 10 + 2 * p, liquid, s.X1, block.liquid1(s));
    PhaseCase(s, eq, b, 11 + 2 * p, liquid, s.X2, block.liquid2(s));
  }
  Mixing(s, eq, block, phases);
}

void PhaseBlocks(Sensor& s, EquationWalk& eq, const YWValue& properties) {
  for (int b = 0; b < static_cast<int>(std::size(kPhaseBlocks)); ++b) {
    const PhaseBlock& block = kPhaseBlocks[b];
    if (!SetContainsName(block.entry, properties)) continue;
    const bool yes = Is(eq, "Yes", s.CALCPHASEPROPS);
    const bool polymer = !Is(eq, "No", s.POLYMER_IN_STREAM);
    const char* phase = eq.Read(s.PROPPHASE);
    if (SameText(phase, "Vapor") && yes)
      PhaseCase(s, eq, b, 1, Routine::kVapour, s.ZPROPS, block.stream(s));
    else if (Holds(phase, "1st liquid\"2nd liquid\"Liquid\"") && yes)
      PhaseCase(s, eq, b, polymer ? 3 : 2, polymer ? Routine::kPolymerLiquid : Routine::kLiquid,
                s.ZPROPS, block.stream(s));
    else if (SameText(phase, "Total"))
      TotalPhase(s, eq, b, polymer);
  }
}

#undef QZ_SENSOR_OUTPUT

// --- offset 99: cumulative flows ---------------------------------------------------------

// Statement `number` in group 99 once per component, as `residual` makes it
// from the component's name.
template <class Residual>
void PerComponent(EquationWalk& eq, const YWValue& components, int number, Residual residual) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    eq.Equation(number, 99, residual(eq.Read(c)));
}

void CumulativeFlows(Sensor& s, EquationWalk& eq, const YWValue& components) {
  Fractions& z = *s.m_externals.Z;
  auto& mwc = *s.m_externals.MWC;
  QZ_FLOW_MOL_REV& f = *s.m_externals.F;
  eq.Call<QZProc_PSOLMODE>(s, 183, 99, 129911024, 0, Args(s.SOLMODE), 0);
  // Steady state: every cumulative amount at rest, its rate + itself.
  auto atRest = [&](auto& array) {
    return [&array](const char* i) { return DerivativeAt(array, i) + At(array, i); };
  };
  // Otherwise each rate, per hour, is the stream's flow.
  auto perHour = [&s](const Expr& rate) { return rate * (3600 / s.TIMESCALER); };
  eq.If(
      81, Lt(Abs(-1.0 + s.SOLMODE), 1e-05),
      [&] {
        PerComponent(eq, components, 184, atRest(s.FCCUM));
        PerComponent(eq, components, 185, atRest(s.FMCCUM));
        eq.Equation(186, 99, s.FVCUM.DERIVATIVE() + s.FVCUM);
      },
      [&] {
        PerComponent(eq, components, 187, [&](const char* i) {
          return Equals(perHour(DerivativeAt(s.FCCUM, i)), f * At(z, i));
        });
        PerComponent(eq, components, 188, [&](const char* i) {
          return Equals(perHour(DerivativeAt(s.FMCCUM, i)), (f * At(z, i)) * At(mwc, i));
        });
        eq.Equation(189, 99, Equals(perHour(s.FVCUM.DERIVATIVE()), *s.m_externals.FV));
      });
  eq.Equation(190, 99, Equals(s.FCUM, Sigma(components, [&](QZ_StringSetIter& c) {
                                return At(s.FCCUM, eq.Read(c));
                              })));
  eq.Equation(191, 99, Equals(s.FMCUM, Sigma(components, [&](QZ_StringSetIter& c) {
                                return At(s.FMCCUM, eq.Read(c));
                              })));
}

// --- offset 100: polymer attributes ------------------------------------------------------

// The arrays that take the polymer attributes, in the order tested, with the
// number of their first link.
struct PolymerBranch {
  BranchIndex branch;
  int number;
};
constexpr PolymerBranch kPolymerBranches[] = {
    {kLiq, 192}, {kLiqW, 195}, {kFlash2, 198}, {kFlash2W, 201}, {kFlash3, 204}};

void PolymerLinks(Sensor& s, EquationWalk& eq) {
  if (!Is(eq, "Yes", s.POLYMER_IN_STREAM) || !Is(eq, "Yes", s.CALCPHASEPROPS)) return;
  const char* phases = eq.Read(s.VALIDPHASES);
  for (const PolymerBranch& row : kPolymerBranches) {
    const Branch& branch = kBranches[row.branch];
    if (!SameText(phases, branch.phases)) continue;
    QZ_GENERICMODEL* element = branch.element(s, 1);
    eq.Equation(row.number, 100, Equals(Of(MemberOf(element, "ZMOMC")), s.ZMOMC));
    if (element == nullptr) {
      eq.Equation(row.number + 1, 100, Expr::Missing());
    } else {
      auto* segments = dynamic_cast<QZ_Set*>(element->FindProperty("SEGMENTS"));
      QZ_StrSetValue shared = segments != nullptr ? QZ_StrSetValue(eq.Read(*segments))
                                                  : QZ_StrSetValue();
      shared *= eq.Read(s.SEGMENTS);
      for (QZ_StringSetIter c(shared); c.More(); c.Next()) {
        const char* name = eq.Read(c);
        eq.Equation(row.number + 1, 100,
                    Equals(Of(MemberOf(element, "SFLOWC", name)), At(s.SFLOWC, name)));
      }
    }
    eq.Equation(row.number + 2, 100, Equals(Of(MemberOf(element, "SMOMC")), s.SMOMC));
    return;
  }
}

}  // namespace

void Walk(Sensor& s, EquationWalk& eq) {
  const YWValue& components = eq.Read(s.ComponentList);
  const YWValue& properties = eq.Read(s.PROPERTYLIST);
  Temperature(s, eq);
  PropertyComposition(s, eq, components);
  Links(s, eq);
  Mixture(s, eq, components);
  if (SetContainsName("True Composition", properties)) TrueComposition(s, eq, components);
  for (const SingleProperty& row : kSingleProperties)
    if (SetContainsName(row.entry, properties)) SinglePropertyCall(s, eq, row, components);
  PhaseBlocks(s, eq, properties);
  if (SetContainsName("Cumulative flows", properties)) CumulativeFlows(s, eq, components);
  PolymerLinks(s, eq);
}

}  // namespace qz::sensor

void QZ_STRMSENSOR::Equations(qz::EquationWalk& eq) { qz::sensor::Walk(*this, eq); }
