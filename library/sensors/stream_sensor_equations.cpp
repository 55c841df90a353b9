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
#include "frame/site_rows.h"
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

// The walk's sections in source order. A statement's number is its place
// in the walk: the number of the statements of the sections before its own
// (First) and its place within its section, from the section's enumeration
// or table in source order.
enum Section {
  kTemperatureSection,
  kCompositionSection,
  kLinkSection,
  kThreePhaseLinkSection,
  kMixtureSection,
  kTrueSection,
  kSinglePropertySection,
  kPhaseSection,
  kCumulativeSection,
  kPolymerSection,
  kSections
};
// The number of the first statement of a section (defined after the
// sections' tables).
constexpr int First(Section section);
constexpr int Number(Section section, int place) { return First(section) + place; }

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

enum TemperatureStatement { kFromFlash, kFromStream, kTemperatureStatements };

void Temperature(Sensor& s, EquationWalk& eq) {
  if (Is(eq, "Yes", s.CALCPHASEPROPS))
    eq.Equation(Number(kTemperatureSection, kFromFlash), 1, Equals(s.T, s.TFLASH));
  else
    eq.Equation(Number(kTemperatureSection, kFromStream), 1, Equals(s.T, *s.m_externals.TSTREAM));
}

enum CompositionStatement {
  kTotalComposition,
  kVapourComposition,
  kFirstLiquidComposition,
  kSecondLiquidComposition,
  kLiquidComposition,
  kTwoLiquidsComposition,
  kCompositionStatements
};

// The first alternative that holds, one equation per component of the list.
void PropertyComposition(Sensor& s, EquationWalk& eq, const YWValue& components) {
  const char* phases = eq.Read(s.VALIDPHASES);
  const char* phase = eq.Read(s.PROPPHASE);
  const bool twoLiquids = Holds(phases, kTwoLiquids);
  Fractions& z = *s.m_externals.Z;
  int place = 0;
  Fractions* other = nullptr;
  if (SameText(phases, "Vapor-Only") || SameText(phases, "Liquid-Only") ||
      SameText(phase, "Total")) {
    place = kTotalComposition, other = &z;
  } else if (SameText(phase, "Vapor")) {
    place = kVapourComposition, other = &s.Y;
  } else if (SameText(phase, "1st liquid") && twoLiquids) {
    place = kFirstLiquidComposition, other = &s.X1;
  } else if (SameText(phase, "2nd liquid") && twoLiquids) {
    place = kSecondLiquidComposition, other = &s.X2;
  } else if (SameText(phase, "Liquid") && SameText(phases, "Vapor-Liquid")) {
    place = kLiquidComposition, other = &s.X;
  } else if (SameText(phase, "Liquid") && twoLiquids) {
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      eq.Equation(
          Number(kCompositionSection, kTwoLiquidsComposition), 2,
          Equals((s.LF1 + s.LF2) * At(s.ZPROPS, i), (s.LF1 * At(s.X1, i)) + (s.LF2 * At(s.X2, i))));
    }
    return;
  }
  if (other == nullptr) return;
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(Number(kCompositionSection, place), 2, Equals(At(s.ZPROPS, i), At(*other, i)));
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
// element's list met with the sensor's, for a component link); a statement
// whose number is 6 above its group.
struct Link {
  BranchIndex branch;
  const char* member;  // the element's
  const char* sensor;  // the sensor's
  bool components;
};
constexpr bool kPer = true;

// clang-format off
constexpr Link kLinks[] = {
  {kVap,     "T",     "TFLASH", false},  {kVap,     "P",     "P",      false},
  {kVap,     "Y",     "Z",      kPer},   {kVap,     "H",     "H",      false},
  {kVap,     "RHO",   "RHO",    false},  {kVap,     "MW",    "MW",     false},
  {kLiq,     "T",     "TFLASH", false},  {kLiq,     "P",     "P",      false},
  {kLiq,     "X",     "Z",      kPer},   {kLiq,     "H",     "H",      false},
  {kLiq,     "RHO",   "RHO",    false},  {kLiq,     "MW",    "MW",     false},
  {kLiqW,    "T",     "TFLASH", false},  {kLiqW,    "P",     "P",      false},
  {kLiqW,    "Z",     "Z",      kPer},   {kLiqW,    "X1",    "X1",     kPer},
  {kLiqW,    "X2",    "X2",     kPer},   {kLiqW,    "LF1",   "LF1",    false},
  {kLiqW,    "LF2",   "LF2",    false},  {kLiqW,    "H",     "H",      false},
  {kLiqW,    "HL1",   "HL1",    false},  {kLiqW,    "HL2",   "HL2",    false},
  {kLiqW,    "RHOL1", "RHOL1",  false},  {kLiqW,    "RHOL2", "RHOL2",  false},
  {kLiqW,    "MWL1",  "MWL1",   false},  {kLiqW,    "MWL2",  "MWL2",   false},
  {kFlash2,  "T",     "TFLASH", false},  {kFlash2,  "P",     "P",      false},
  {kFlash2,  "Z",     "Z",      kPer},   {kFlash2,  "X",     "X",      kPer},
  {kFlash2,  "Y",     "Y",      kPer},   {kFlash2,  "VF",    "VF",     false},
  {kFlash2,  "LF",    "LF",     false},  {kFlash2,  "H",     "H",      false},
  {kFlash2,  "HL",    "HL",     false},  {kFlash2,  "HV",    "HV",     false},
  {kFlash2,  "RHOV",  "RHOV",   false},  {kFlash2,  "RHOL",  "RHOL",   false},
  {kFlash2,  "MWV",   "MWV",    false},  {kFlash2,  "MWL",   "MWL",    false},
};

// The 19 links the free-water and the three-phase flash share, in order.
constexpr Link kThreePhaseLinks[] = {
  {kFlash2W, "T",     "TFLASH", false},  {kFlash2W, "P",     "P",      false},
  {kFlash2W, "Z",     "Z",      kPer},   {kFlash2W, "X1",    "X1",     kPer},
  {kFlash2W, "X2",    "X2",     kPer},   {kFlash2W, "Y",     "Y",      kPer},
  {kFlash2W, "VF",    "VF",     false},  {kFlash2W, "LF1",   "LF1",    false},
  {kFlash2W, "LF2",   "LF2",    false},  {kFlash2W, "H",     "H",      false},
  {kFlash2W, "HL1",   "HL1",    false},  {kFlash2W, "HL2",   "HL2",    false},
  {kFlash2W, "HV",    "HV",     false},  {kFlash2W, "RHOV",  "RHOV",   false},
  {kFlash2W, "RHOL1", "RHOL1",  false},  {kFlash2W, "RHOL2", "RHOL2",  false},
  {kFlash2W, "MWV",   "MWV",    false},  {kFlash2W, "MWL1",  "MWL1",   false},
  {kFlash2W, "MWL2",  "MWL2",   false},
};
// clang-format on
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
      eq.Equation(
          number, group,
          Equals(Of(MemberOf(element, link.member, name)), Of(MemberOf(&s, link.sensor, name))));
    }
  }
}

void Links(Sensor& s, EquationWalk& eq) {
  int number = First(kLinkSection);
  for (const Link& link : kLinks) WalkLink(s, eq, link, link.branch, number++);
  number = First(kThreePhaseLinkSection);
  for (const Link& link : kThreePhaseLinks) WalkLink(s, eq, link, kFlash2W, number++);
  for (const Link& link : kThreePhaseLinks) WalkLink(s, eq, link, kFlash3, number++);
}

// --- offset 81: mixture properties -------------------------------------------------------

enum MixtureStatement {
  kFreeWaterWeight,
  kFreeWaterDensity,
  kFreeWaterMassDensity1,
  kFreeWaterMassDensity2,
  kTwoPhaseWeight,
  kTwoPhaseDensity,
  kTwoPhaseLiquidMassDensity,
  kTwoPhaseVapourMassDensity,
  kThreePhaseWeight,
  kThreePhaseDensity,
  kThreePhaseMassDensity1,
  kThreePhaseMassDensity2,
  kThreePhaseVapourMassDensity,
  kMassDensity,
  kMixtureStatements
};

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
    eq.Equation(Number(kMixtureSection, kFreeWaterWeight), 81, weight());
    eq.Equation(Number(kMixtureSection, kFreeWaterDensity), 81,
                Equals(1, s.RHO * ((s.LF1 / s.RHOL1) + ((1 - s.LF1) / s.RHOL2))));
    eq.Equation(Number(kMixtureSection, kFreeWaterMassDensity1), 81,
                Equals(s.RHOML1, s.RHOL1 * s.MWL1));
    eq.Equation(Number(kMixtureSection, kFreeWaterMassDensity2), 81,
                Equals(s.RHOML2, s.RHOL2 * s.MWL2));
  } else if (SameText(phases, "Vapor-Liquid")) {
    eq.Equation(Number(kMixtureSection, kTwoPhaseWeight), 81, weight());
    eq.Equation(Number(kMixtureSection, kTwoPhaseDensity), 81,
                Equals(1, s.RHO * ((s.VF / s.RHOV) + ((1 - s.VF) / s.RHOL))));
    eq.Equation(Number(kMixtureSection, kTwoPhaseLiquidMassDensity), 81,
                Equals(s.RHOML, s.RHOL * s.MWL));
    eq.Equation(Number(kMixtureSection, kTwoPhaseVapourMassDensity), 81,
                Equals(s.RHOMV, s.RHOV * s.MWV));
  } else if (SameText(phases, "Vapor-Liquid-Liquid") ||
             SameText(phases, "Vapor-Liquid-FreeWater")) {
    eq.Equation(Number(kMixtureSection, kThreePhaseWeight), 81, weight());
    eq.Equation(Number(kMixtureSection, kThreePhaseDensity), 81,
                Equals(1, s.RHO * (((s.VF / s.RHOV) + (s.LF1 / s.RHOL1)) +
                                   (((1 - s.VF) - s.LF1) / s.RHOL2))));
    eq.Equation(Number(kMixtureSection, kThreePhaseMassDensity1), 81,
                Equals(s.RHOML1, s.RHOL1 * s.MWL1));
    eq.Equation(Number(kMixtureSection, kThreePhaseMassDensity2), 81,
                Equals(s.RHOML2, s.RHOL2 * s.MWL2));
    eq.Equation(Number(kMixtureSection, kThreePhaseVapourMassDensity), 81,
                Equals(s.RHOMV, s.RHOV * s.MWV));
  }
  eq.Equation(Number(kMixtureSection, kMassDensity), 81, Equals(s.RHOM, s.RHO * s.MW));
}

// --- offsets 82 to 94: true composition and single properties ---------------------------

enum TrueStatement {
  kTrueCall,
  kTrueTotalFlow,
  kTrueLiquidTotal,
  kTrueSolidTotal,
  kTrueVapourTotal,
  kTrueSolidFlow,
  kTrueLiquidFlow,
  kTrueVapourFlow,
  kTrueFlow,
  kTrueStatements
};

void TrueComposition(Sensor& s, EquationWalk& eq, const YWValue& components) {
  Fractions& z = *s.m_externals.Z;
  QZ_FLOW_MOL_REV& f = *s.m_externals.F;
  eq.Call<QZProc_PTRUECMPVLS>(
      s, Number(kTrueSection, kTrueCall), 82, 129895856, 0,
      Args(s.T, *s.m_externals.P, Over{z, components}, Over{s.TRUE_Y, components},
           Over{s.TRUE_X, components}, Over{s.TRUE_S, components}, s.TRUE_VF, s.TRUE_SF,
           s.TRUEAPPRATIO),
      0, &s.ComponentList);
  eq.Equation(Number(kTrueSection, kTrueTotalFlow), 82,
              Equals(s.TRUETOTALFLOW, f * s.TRUEAPPRATIO));
  eq.Equation(Number(kTrueSection, kTrueLiquidTotal), 82,
              Equals(s.TRUETOTALLIQUIDFLOW, s.TRUETOTALFLOW * ((1 - s.TRUE_SF) - s.TRUE_VF)));
  eq.Equation(Number(kTrueSection, kTrueSolidTotal), 82,
              Equals(s.TRUETOTALSOLIDFLOW, s.TRUETOTALFLOW * s.TRUE_SF));
  eq.Equation(Number(kTrueSection, kTrueVapourTotal), 82,
              Equals(s.TRUETOTALVAPORFLOW, s.TRUETOTALFLOW * s.TRUE_VF));
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(Number(kTrueSection, kTrueSolidFlow), 82,
                Equals(At(s.TRUESOLIDFLOW, i), (At(s.TRUE_S, i) * s.TRUETOTALFLOW) * s.TRUE_SF));
    eq.Equation(Number(kTrueSection, kTrueLiquidFlow), 82,
                Equals(At(s.TRUELIQUIDFLOW, i), At(s.TRUE_X, i) * s.TRUETOTALLIQUIDFLOW));
    eq.Equation(Number(kTrueSection, kTrueVapourFlow), 82,
                Equals(At(s.TRUEVAPORFLOW, i), (At(s.TRUE_Y, i) * s.TRUETOTALFLOW) * s.TRUE_VF));
  }
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(Number(kTrueSection, kTrueFlow), 82,
                Equals(At(s.TRUEFLOW, i), (At(s.TRUESOLIDFLOW, i) + At(s.TRUELIQUIDFLOW, i)) +
                                              At(s.TRUEVAPORFLOW, i)));
  }
}

// The argument shapes of the single-property calls, one per declaration.
enum class Shape {
  kText,             // PPROPZ: the property's text, ZPROPS
  kTextPercent,      // PPROPZPCT: text, ZPROPS, PROPLVOLPCDIST
  kTextPressurePct,  // PPROPZPPCT: text, ZPROPS, PROPPRESSURE, PROPLVOLPCDIST
  kPH,               // PPH: T, P, ZPROPS
  kCriticalT,        // PCRIT_TEMP: ZPROPS, UOM
  kCriticalP,        // PCRIT_PRESS: ZPROPS, UOM
  kVapourPressure,   // PVAP_PRESSURE: T, ZPROPS
  kDewTemperature,   // PDEWT: P, ZPROPS
};

#define QZ_SENSOR_OUTPUT(NAME) [](Sensor& s) -> QZ_VarParam& { return s.NAME; }

struct SingleProperty {
  const char* entry;
  int group;
  Shape shape;
  const char* text;  // the property's text, for the shapes that take one
  QZ_VarParam& (*output)(Sensor& s);
  int key;
};

// clang-format off
const SingleProperty kSingleProperties[] = {
  {"Specific Gravity (60/60 F)", 83, Shape::kText, "SG", QZ_SENSOR_OUTPUT(SG), 129897456},
  {"Watson UOP K-factor", 84, Shape::kText, "WAT", QZ_SENSOR_OUTPUT(WAT), 129897328},
  {"Cetane Number", 85, Shape::kText, "CETANENO", QZ_SENSOR_OUTPUT(CETANENO), 129899056},
  {"Reid Vapor Pressure", 86, Shape::kText, "REIDVP", QZ_SENSOR_OUTPUT(REIDVP), 129898096},
  {"Low Heating Values", 87, Shape::kText, "QVALGRS", QZ_SENSOR_OUTPUT(QVALGRS), 129897840},
  {"Low Heating Values", 87, Shape::kText, "QVALNET", QZ_SENSOR_OUTPUT(QVALNET), 129899440},
  {"ASTM D86 Temperature", 88, Shape::kTextPercent, "D86T", QZ_SENSOR_OUTPUT(D86T), 129898288},
  {"ASTM D1160 Temperature", 89, Shape::kTextPressurePct, "D1160T", QZ_SENSOR_OUTPUT(D1160T),
   129898160},
  {"pH", 90, Shape::kPH, nullptr, QZ_SENSOR_OUTPUT(PH), 129899184},
  {"Critical Temperature", 91, Shape::kCriticalT, nullptr, QZ_SENSOR_OUTPUT(TC), 129898736},
  {"Critical Pressure", 92, Shape::kCriticalP, nullptr, QZ_SENSOR_OUTPUT(PC), 129897904},
  {"Vapor Pressure", 93, Shape::kVapourPressure, nullptr, QZ_SENSOR_OUTPUT(PVAPOR), 129898544},
  {"Dew Temperature", 94, Shape::kDewTemperature, nullptr, QZ_SENSOR_OUTPUT(TDEW), 129898608},
};
// clang-format on

// Row `row` of the table, statement `n`.
void SinglePropertyCall(Sensor& s, EquationWalk& eq, const SingleProperty& row, int n,
                        const YWValue& components) {
  QZ_COMPONENTLISTNAME* list = &s.ComponentList;
  const Over zprops{s.ZPROPS, components};
  QZ_VarParam& out = row.output(s);
  const TextConstant text{row.text};
  QZ_PRESSURE& p = *s.m_externals.P;
  const int g = row.group, key = row.key;
  switch (row.shape) {
    case Shape::kText:
      eq.Call<QZProc_PPROPZ>(s, n, g, key, 0, Args(text, zprops, out), 0, list);
      break;
    case Shape::kTextPercent:
      eq.Call<QZProc_PPROPZPCT>(s, n, g, key, 0, Args(text, zprops, s.PROPLVOLPCDIST, out), 0,
                                list);
      break;
    case Shape::kTextPressurePct:
      eq.Call<QZProc_PPROPZPPCT>(
          s, n, g, key, 0, Args(text, zprops, s.PROPPRESSURE, s.PROPLVOLPCDIST, out), 0, list);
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

// The statements of a phase block: its thirteen cases (the property of
// the stream or of a phase, by the phase choices and the polymer in it) and
// its mixing equations (two-phase, two liquids, liquid mean, three phases).
enum PhaseStatement : int {
  kCase1,
  kCase2,
  kCase3,
  kCase4,
  kCase5,
  kCase6,
  kCase7,
  kCase8,
  kCase9,
  kCase10,
  kCase11,
  kCase12,
  kCase13,
  kMixTwoPhase,
  kMixTwoLiquids,
  kMixLiquidMean,
  kMixThreePhase,
  kPhaseStatements
};
using PhaseRow = SiteRow<PhaseStatement>;
using PhaseTable = SiteTable<PhaseStatement, Site, kPhaseStatements>;

// Each block's statements in source order with the keys of its calls
// (frame/site_rows.h); a block without mixing equations lacks their rows.
// clang-format off
constexpr PhaseRow kViscosityRows[] = {
  {kCase1,  nullptr, 129901488}, {kCase2,  nullptr, 129900464}, {kCase3,  nullptr, 129900080},
  {kCase5,  nullptr, 129900016}, {kCase4,  nullptr, 129900272}, {kCase8,  nullptr, 129901744},
  {kCase6,  nullptr, 129900976}, {kCase10, nullptr, 129901552}, {kCase11, nullptr, 129900592},
  {kCase9,  nullptr, 129900784}, {kCase7,  nullptr, 129901872}, {kCase12, nullptr, 129903344},
  {kCase13, nullptr, 129903600},
};
constexpr PhaseRow kHeatCapacityRows[] = {
  {kCase1,  nullptr, 129902768}, {kCase2,  nullptr, 129902448}, {kCase3,  nullptr, 129902640},
  {kCase4,  nullptr, 129903728}, {kCase5,  nullptr, 129902256}, {kCase6,  nullptr, 129903088},
  {kCase7,  nullptr, 129903152}, {kCase8,  nullptr, 129904048}, {kCase9,  nullptr, 129905584},
  {kMixTwoPhase, nullptr, 0},
  {kCase10, nullptr, 129904624}, {kCase11, nullptr, 129905264}, {kCase12, nullptr, 129904816},
  {kCase13, nullptr, 129904880},
  {kMixTwoLiquids, nullptr, 0}, {kMixLiquidMean, nullptr, 0}, {kMixThreePhase, nullptr, 0},
};
constexpr PhaseRow kConductivityRows[] = {
  {kCase1,  nullptr, 129905648}, {kCase2,  nullptr, 129905840}, {kCase3,  nullptr, 129905904},
  {kCase4,  nullptr, 129904304}, {kCase5,  nullptr, 129906800}, {kCase6,  nullptr, 129906544},
  {kCase7,  nullptr, 129906736}, {kCase8,  nullptr, 129907760}, {kCase9,  nullptr, 129906992},
  {kCase10, nullptr, 129907824}, {kCase11, nullptr, 129907440}, {kCase12, nullptr, 129906224},
  {kCase13, nullptr, 129906672},
};
constexpr PhaseRow kEntropyRows[] = {
  {kCase1,  nullptr, 129907184}, {kCase2,  nullptr, 129909360}, {kCase3,  nullptr, 129908400},
  {kCase4,  nullptr, 129908528}, {kCase5,  nullptr, 129909040}, {kCase6,  nullptr, 129908784},
  {kCase7,  nullptr, 129908592}, {kCase8,  nullptr, 129908144}, {kCase9,  nullptr, 129908848},
  {kMixTwoPhase, nullptr, 0},
  {kCase10, nullptr, 129909744}, {kCase11, nullptr, 129910000}, {kCase12, nullptr, 129908272},
  {kCase13, nullptr, 129910576},
  {kMixTwoLiquids, nullptr, 0}, {kMixLiquidMean, nullptr, 0}, {kMixThreePhase, nullptr, 0},
};
// clang-format on
constexpr PhaseTable kPhaseTables[] = {PhaseTable{kViscosityRows}, PhaseTable{kHeatCapacityRows},
                                       PhaseTable{kConductivityRows}, PhaseTable{kEntropyRows}};

// One phase block: its entry and group, its three routines, its five
// outputs (stream, vapour, liquid, liquid 1, liquid 2); its statements are
// the table of the same place in kPhaseTables.
struct PhaseBlock {
  const char* entry;
  int group;
  PhaseCallFn call;
  QZ_VarParam& (*stream)(Sensor& s);
  QZ_VarParam& (*vapour)(Sensor& s);
  QZ_VarParam& (*liquid)(Sensor& s);
  QZ_VarParam& (*liquid1)(Sensor& s);
  QZ_VarParam& (*liquid2)(Sensor& s);
};

// clang-format off
const PhaseBlock kPhaseBlocks[] = {
  {"Dynamic Viscosity", 95,
   &PhaseCall<QZProc_PVISC_VAP, QZProc_PVISC_LIQ, QZProc_PVISC_MOL_LIQP>,
   QZ_SENSOR_OUTPUT(VISC), QZ_SENSOR_OUTPUT(VISCV), QZ_SENSOR_OUTPUT(VISCL),
   QZ_SENSOR_OUTPUT(VISCL1), QZ_SENSOR_OUTPUT(VISCL2)},
  {"Heat Capacity", 96,
   &PhaseCall<QZProc_PCP_MOL_VAP, QZProc_PCP_MOL_LIQ, QZProc_PCP_MOL_LIQP>,
   QZ_SENSOR_OUTPUT(CP), QZ_SENSOR_OUTPUT(CPV), QZ_SENSOR_OUTPUT(CPL),
   QZ_SENSOR_OUTPUT(CPL1), QZ_SENSOR_OUTPUT(CPL2)},
  {"Thermal Conductivity", 97,
   &PhaseCall<QZProc_PCOND_VAP, QZProc_PCOND_LIQ, QZProc_PCOND_LIQP>,
   QZ_SENSOR_OUTPUT(K), QZ_SENSOR_OUTPUT(KV), QZ_SENSOR_OUTPUT(KL),
   QZ_SENSOR_OUTPUT(KL1), QZ_SENSOR_OUTPUT(KL2)},
  {"Entropy", 98,
   &PhaseCall<QZProc_PENTR_MOL_VAP, QZProc_PENTR_MOL_LIQ, QZProc_PENTR_MOL_LIQP>,
   QZ_SENSOR_OUTPUT(S), QZ_SENSOR_OUTPUT(SV), QZ_SENSOR_OUTPUT(SL),
   QZ_SENSOR_OUTPUT(SL1), QZ_SENSOR_OUTPUT(SL2)},
};
// clang-format on
static_assert(std::size(kPhaseBlocks) == std::size(kPhaseTables), "a table for each phase block");

// The number of statement `statement` of block `b` (which has it): the
// statements of the blocks before it, then its place in its own.
constexpr int PhaseNumber(int b, PhaseStatement statement) {
  int number = First(kPhaseSection) - 1;
  for (int before = 0; before < b; ++before) number += kPhaseTables[before].size();
  return number + kPhaseTables[b][statement].number;
}

// Case `statement` of block `b` on a composition into an output.
void PhaseCase(Sensor& s, EquationWalk& eq, int b, PhaseStatement statement, Routine routine,
               Fractions& composition, QZ_VarParam& out) {
  const PhaseBlock& block = kPhaseBlocks[b];
  block.call(s, eq, routine, PhaseNumber(b, statement), block.group, kPhaseTables[b][statement].key,
             composition, out);
}

// The stream value from its phases: the mixing equations of a block that
// has them.
void Mixing(Sensor& s, EquationWalk& eq, int b, const char* phases) {
  if (!kPhaseTables[b].Has(kMixTwoPhase)) return;
  const PhaseBlock& block = kPhaseBlocks[b];
  QZ_VarParam& stream = block.stream(s);
  QZ_VarParam& vapour = block.vapour(s);
  QZ_VarParam& liquid = block.liquid(s);
  QZ_VarParam& liquid1 = block.liquid1(s);
  QZ_VarParam& liquid2 = block.liquid2(s);
  const int g = block.group;
  if (SameText(phases, "Vapor-Liquid")) {
    eq.Equation(PhaseNumber(b, kMixTwoPhase), g,
                Equals(stream, (s.VF * vapour) + ((1 - s.VF) * liquid)));
  } else if (SameText(phases, "Liquid-FreeWater")) {
    eq.Equation(PhaseNumber(b, kMixTwoLiquids), g,
                Equals(stream, (s.LF1 * liquid1) + (s.LF2 * liquid2)));
  } else if (SameText(phases, "Vapor-Liquid-FreeWater") ||
             SameText(phases, "Vapor-Liquid-Liquid")) {
    eq.Equation(
        PhaseNumber(b, kMixLiquidMean), g,
        Equals(liquid, ((s.LF1 * liquid1) + (s.LF2 * liquid2)) / (1e-05 + (s.LF1 + s.LF2))));
    eq.Equation(PhaseNumber(b, kMixThreePhase), g,
                Equals(stream, ((s.VF * vapour) + (s.LF1 * liquid1)) + (s.LF2 * liquid2)));
  }
}

// The total-phase scheme of block `b`: vapour part, liquid part, mixing.
void TotalPhase(Sensor& s, EquationWalk& eq, int b, bool polymer) {
  const PhaseBlock& block = kPhaseBlocks[b];
  const char* phases = eq.Read(s.VALIDPHASES);
  Fractions& z = *s.m_externals.Z;
  const Routine liquid = polymer ? Routine::kPolymerLiquid : Routine::kLiquid;
  if (SameText(phases, "Vapor-Only"))
    PhaseCase(s, eq, b, kCase4, Routine::kVapour, z, block.stream(s));
  else if (SameText(phases, "Vapor-Liquid") || SameText(phases, "Vapor-Liquid-FreeWater") ||
           SameText(phases, "Vapor-Liquid-Liquid"))
    PhaseCase(s, eq, b, kCase5, Routine::kVapour, s.Y, block.vapour(s));
  if (SameText(phases, "Liquid-Only")) {
    PhaseCase(s, eq, b, polymer ? kCase7 : kCase6, liquid, z, block.stream(s));
  } else if (SameText(phases, "Vapor-Liquid")) {
    PhaseCase(s, eq, b, polymer ? kCase9 : kCase8, liquid, s.X, block.liquid(s));
  } else if (Holds(phases, kTwoLiquids)) {
    PhaseCase(s, eq, b, polymer ? kCase12 : kCase10, liquid, s.X1, block.liquid1(s));
    PhaseCase(s, eq, b, polymer ? kCase13 : kCase11, liquid, s.X2, block.liquid2(s));
  }
  Mixing(s, eq, b, phases);
}

void PhaseBlocks(Sensor& s, EquationWalk& eq, const YWValue& properties) {
  for (int b = 0; b < static_cast<int>(std::size(kPhaseBlocks)); ++b) {
    const PhaseBlock& block = kPhaseBlocks[b];
    if (!SetContainsName(block.entry, properties)) continue;
    const bool yes = Is(eq, "Yes", s.CALCPHASEPROPS);
    const bool polymer = !Is(eq, "No", s.POLYMER_IN_STREAM);
    const char* phase = eq.Read(s.PROPPHASE);
    if (SameText(phase, "Vapor") && yes)
      PhaseCase(s, eq, b, kCase1, Routine::kVapour, s.ZPROPS, block.stream(s));
    else if (Holds(phase, "1st liquid\"2nd liquid\"Liquid\"") && yes)
      PhaseCase(s, eq, b, polymer ? kCase3 : kCase2,
                polymer ? Routine::kPolymerLiquid : Routine::kLiquid, s.ZPROPS, block.stream(s));
    else if (SameText(phase, "Total"))
      TotalPhase(s, eq, b, polymer);
  }
}

#undef QZ_SENSOR_OUTPUT

// --- offset 99: cumulative flows ---------------------------------------------------------

// Statement `number` in group 99 once per component, as `residual` makes it
// from the component's name.
enum CumulativeStatement {
  kSolutionMode,
  kMoleAtRest,
  kMassAtRest,
  kVolumeAtRest,
  kMoleRate,
  kMassRate,
  kVolumeRate,
  kMoleTotal,
  kMassTotal,
  kCumulativeStatements
};

template <class Residual>
void PerComponent(EquationWalk& eq, const YWValue& components, CumulativeStatement statement,
                  Residual residual) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    eq.Equation(Number(kCumulativeSection, statement), 99, residual(eq.Read(c)));
}

void CumulativeFlows(Sensor& s, EquationWalk& eq, const YWValue& components) {
  Fractions& z = *s.m_externals.Z;
  auto& mwc = *s.m_externals.MWC;
  QZ_FLOW_MOL_REV& f = *s.m_externals.F;
  eq.Call<QZProc_PSOLMODE>(s, Number(kCumulativeSection, kSolutionMode), 99, 129911024, 0,
                           Args(s.SOLMODE), 0);
  // Steady state: every cumulative amount at rest, its rate + itself.
  auto atRest = [&](auto& array) {
    return [&array](const char* i) { return DerivativeAt(array, i) + At(array, i); };
  };
  // Otherwise each rate, per hour, is the stream's flow.
  auto perHour = [&s](const Expr& rate) { return rate * (3600 / s.TIMESCALER); };
  eq.If(
      81, Lt(Abs(-1.0 + s.SOLMODE), 1e-05),
      [&] {
        PerComponent(eq, components, kMoleAtRest, atRest(s.FCCUM));
        PerComponent(eq, components, kMassAtRest, atRest(s.FMCCUM));
        eq.Equation(Number(kCumulativeSection, kVolumeAtRest), 99, s.FVCUM.DERIVATIVE() + s.FVCUM);
      },
      [&] {
        PerComponent(eq, components, kMoleRate, [&](const char* i) {
          return Equals(perHour(DerivativeAt(s.FCCUM, i)), f * At(z, i));
        });
        PerComponent(eq, components, kMassRate, [&](const char* i) {
          return Equals(perHour(DerivativeAt(s.FMCCUM, i)), (f * At(z, i)) * At(mwc, i));
        });
        eq.Equation(Number(kCumulativeSection, kVolumeRate), 99,
                    Equals(perHour(s.FVCUM.DERIVATIVE()), *s.m_externals.FV));
      });
  eq.Equation(Number(kCumulativeSection, kMoleTotal), 99,
              Equals(s.FCUM, Sigma(components,
                                   [&](QZ_StringSetIter& c) { return At(s.FCCUM, eq.Read(c)); })));
  eq.Equation(Number(kCumulativeSection, kMassTotal), 99,
              Equals(s.FMCUM, Sigma(components, [&](QZ_StringSetIter& c) {
                       return At(s.FMCCUM, eq.Read(c));
                     })));
}

// --- offset 100: polymer attributes ------------------------------------------------------

// The arrays that take the polymer attributes, in the order tested; each
// has the three links below.
constexpr BranchIndex kPolymerBranches[] = {kLiq, kLiqW, kFlash2, kFlash2W, kFlash3};
enum PolymerStatement { kZerothMoment, kSegmentFlows, kFirstMoment, kPolymerStatements };

void PolymerLinks(Sensor& s, EquationWalk& eq) {
  if (!Is(eq, "Yes", s.POLYMER_IN_STREAM) || !Is(eq, "Yes", s.CALCPHASEPROPS)) return;
  const char* phases = eq.Read(s.VALIDPHASES);
  int first = First(kPolymerSection);
  for (const BranchIndex index : kPolymerBranches) {
    const Branch& branch = kBranches[index];
    const int number = first;
    first += kPolymerStatements;
    if (!SameText(phases, branch.phases)) continue;
    QZ_GENERICMODEL* element = branch.element(s, 1);
    eq.Equation(number + kZerothMoment, 100, Equals(Of(MemberOf(element, "ZMOMC")), s.ZMOMC));
    if (element == nullptr) {
      eq.Equation(number + kSegmentFlows, 100, Expr::Missing());
    } else {
      auto* segments = dynamic_cast<QZ_Set*>(element->FindProperty("SEGMENTS"));
      QZ_StrSetValue shared =
          segments != nullptr ? QZ_StrSetValue(eq.Read(*segments)) : QZ_StrSetValue();
      shared *= eq.Read(s.SEGMENTS);
      for (QZ_StringSetIter c(shared); c.More(); c.Next()) {
        const char* name = eq.Read(c);
        eq.Equation(number + kSegmentFlows, 100,
                    Equals(Of(MemberOf(element, "SFLOWC", name)), At(s.SFLOWC, name)));
      }
    }
    eq.Equation(number + kFirstMoment, 100, Equals(Of(MemberOf(element, "SMOMC")), s.SMOMC));
    return;
  }
}

// The number of statements in each section, in source order.
constexpr int kSectionSizes[kSections] = {
    kTemperatureStatements,
    kCompositionStatements,
    static_cast<int>(std::size(kLinks)),
    2 * static_cast<int>(std::size(kThreePhaseLinks)),
    kMixtureStatements,
    kTrueStatements,
    static_cast<int>(std::size(kSingleProperties)),
    kPhaseTables[0].size() + kPhaseTables[1].size() + kPhaseTables[2].size() +
        kPhaseTables[3].size(),
    kCumulativeStatements,
    kPolymerStatements* static_cast<int>(std::size(kPolymerBranches)),
};

constexpr int First(Section section) {
  int number = 1;
  for (int before = 0; before < section; ++before) number += kSectionSizes[before];
  return number;
}
static_assert(First(kSections) - 1 == 206, "the walk's 206 statements");

}  // namespace

void Walk(Sensor& s, EquationWalk& eq) {
  const YWValue& components = eq.Read(s.ComponentList);
  const YWValue& properties = eq.Read(s.PROPERTYLIST);
  Temperature(s, eq);
  PropertyComposition(s, eq, components);
  Links(s, eq);
  Mixture(s, eq, components);
  if (SetContainsName("True Composition", properties)) TrueComposition(s, eq, components);
  int number = First(kSinglePropertySection);
  for (const SingleProperty& row : kSingleProperties) {
    if (SetContainsName(row.entry, properties)) SinglePropertyCall(s, eq, row, number, components);
    ++number;
  }
  PhaseBlocks(s, eq, properties);
  if (SetContainsName("Cumulative flows", properties)) CumulativeFlows(s, eq, components);
  PolymerLinks(s, eq);
}

}  // namespace qz::sensor

void QZ_STRMSENSOR::Equations(qz::EquationWalk& eq) { qz::sensor::Walk(*this, eq); }
