// The stream sensor's bindings and assignments (rows in stream_sensor.h):
// its arrays over their sets, the time scaler's default, the choice of its
// sub-model, its option defaults and bounds, the starting fractions, the
// flash rule, and the settings it hands its sub-model; and the check of its
// holder's arrays.

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/row_probe.h"
#include "frame/walk_kit.h"
#include "sensors/sensor_types.h"

using qz::PolymerSettings;
using qz::SameText;
using Sensor = QZ_STRMSENSOR;

// --- what the rows must give ---------------------------------------------------------

namespace {

// Every member the rows register after the links and the externals
// (frame/row_probe.h).
constexpr auto kRows = QZ_REGISTERED_ROWS(STRMSENSOR);

constexpr int kExternals = decltype(Sensor::m_externals)::kCount;
static_assert(kExternals == 7, "7 external references");
static_assert(qz::links::STRMSENSOR::kCount + kExternals + kRows.size() == 118,
              "118 registered members");
static_assert(qz::CountArraysAfterTheirSets(kRows) == 6,
              "6 sub-model arrays, each registered after its internal index set");

}  // namespace

// --- dimensions ----------------------------------------------------------------------

// Each array over its set in the order the sensor binds them; the
// component set is read afresh for every array bound to it.
void QZ_STRMSENSOR::Dimensions() {
  auto components = [this]() -> QZ_STRINGSET& { return ComponentList.Components(); };
  (*FCCUM).SetDim(components());
  (*FMCCUM).SetDim(components());
  (*TRUE_Y).SetDim(components());
  (*TRUE_X).SetDim(components());
  (*TRUE_S).SetDim(components());
  (*TRUESOLIDFLOW).SetDim(components());
  (*TRUELIQUIDFLOW).SetDim(components());
  (*TRUEVAPORFLOW).SetDim(components());
  (*TRUEFLOW).SetDim(components());
  (*SFLOWC).SetDim(SEGMENTS);
  (*ZPROPS).SetDim(components());
  (*Y).SetDim(components());
  (*X).SetDim(components());
  (*X1).SetDim(components());
  (*X2).SetDim(components());
  (*PVAP).SetDim(QZ_PVAP_SET1);
  (*PLIQ).SetDim(QZ_PLIQ_SET1);
  (*PLIQW).SetDim(QZ_PLIQW_SET1);
  (*PFLASH2).SetDim(QZ_PFLASH2_SET1);
  (*PFLASH2W).SetDim(QZ_PFLASH2W_SET1);
  (*PFLASH3).SetDim(QZ_PFLASH3_SET1);
}

// The holder's Z and MWC hold the element of every component of the
// sensor's list.
bool QZ_STRMSENSOR::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::HolderHasEach(*this, "Z", m_externals.Z, components) &&
         qz::HolderHasEach(*this, "MWC", m_externals.MWC, components);
}

// --- the global default --------------------------------------------------------------

void QZ_STRMSENSOR::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (GLOBALTIMESCALER, 3600.0));
}

// --- the sub-model selection ---------------------------------------------------------

namespace {

// One sub-model array: the VALIDPHASES text that selects it, its index set
// and its number in the selection.
struct Selection {
  int k;
  const char* phases;
  QZ_INTEGERSET Sensor::*set;
};

// clang-format off
constexpr Selection kSelections[] = {
  {2, "Vapor-Only",             &Sensor::QZ_PVAP_SET1},
  {3, "Liquid-Only",            &Sensor::QZ_PLIQ_SET1},
  {4, "Liquid-FreeWater",       &Sensor::QZ_PLIQW_SET1},
  {5, "Vapor-Liquid",           &Sensor::QZ_PFLASH2_SET1},
  {6, "Vapor-Liquid-FreeWater", &Sensor::QZ_PFLASH2W_SET1},
  {7, "Vapor-Liquid-Liquid",    &Sensor::QZ_PFLASH3_SET1},
};
// clang-format on

// The array the row selects holds its element: VALIDPHASES is the row's
// text and DOFLASH is true, as the host holds them now.
bool Selected(const Sensor& s, const char* phases) {
  return SameText(s.VALIDPHASES.v(), phases) && s.DOFLASH.v();
}

}  // namespace

void QZ_STRMSENSOR::IndexSets(qz::AssignmentRun& run) {
  for (const Selection& row : kSelections)
    run.IndexSet(row.k, this->*row.set, Selected(*this, row.phases));
}

// --- the assignments -----------------------------------------------------------------

namespace {

// The 18 properties the sensor computes, in the order of the stored text,
// each ended by a double quote.
constexpr char kValidProperties[] =
    "ASTM D1160 Temperature\"ASTM D86 Temperature\"Cetane Number\"Critical Pressure\""
    "Critical Temperature\"Cumulative flows\"Dew Temperature\"Dynamic Viscosity\"Entropy\""
    "Heat Capacity\"Low Heating Values\"pH\"Reid Vapor Pressure\""
    "Specific Gravity (60/60 F)\"Thermal Conductivity\"True Composition\"Vapor Pressure\""
    "Watson UOP K-factor\"";

// The properties whose blocks also compute values per phase: any of them
// in PROPERTYLIST makes the sensor flash.
constexpr char kPhaseProperties[] =
    "Dynamic Viscosity\"Entropy\"Heat Capacity\"Thermal Conductivity\"";

// The flash rule: CALCPHASEPROPS "Yes", or a property of kPhaseProperties
// in PROPERTYLIST.
bool FlashRule(const Sensor& s) {
  if (SameText(s.CALCPHASEPROPS.v(), "Yes")) return true;
  QZ_StrSetValue wanted(kPhaseProperties);
  wanted *= s.PROPERTYLIST.v();
  return SetElementCount(wanted) > 0;
}

// For each component: the element's specification (k), its value 0 (k + 1)
// and its upper bound 1e20 (k + 2), each loop in turn.
template <class Array>
void CumulativeElements(qz::AssignmentRun& run, int k, Array& array, const YWValue& components) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, qz::SpecOf(array.FindElement(c.v())), QZ_SPEC_INITIAL);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k + 1, array.FindElement(c.v()), 0);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k + 2, qz::UpperOf(array.FindElement(c.v())), 1e20);
}

// The flash basis of element j of a flash array, j from 1 to m (m 1 when
// the array is selected now, else 0), through the checked look-up.
template <class Array>
void FlashBasis(qz::AssignmentRun& run, int k, Array& array, bool selected) {
  const int m = selected ? 1 : 0;
  for (int j = 1; j <= m; ++j) {
    auto* element = array.FindElement(j);
    if (element != nullptr) run.Assign(k, element->FLASHBASIS, "ProcedurePH");
  }
}

}  // namespace

void QZ_STRMSENSOR::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  run.Assign(8, TIMESCALER, (*m_globals.GLOBALTIMESCALER).v());
  run.Assign(9, VALIDPROPERTIES, QZ_StrSetValue(kValidProperties));
  run.Assign(10, CALCPHASEPROPS, "No");
  run.Assign(11, PROPPRESSURE.SPEC(), QZ_SPEC_FIXED);
  run.Assign(12, PROPLVOLPCDIST.SPEC(), QZ_SPEC_FIXED);
  run.Assign(13, UOM, 1);
  run.Assign(14, D86T.UPPER(), 1e37);
  run.Assign(15, D1160T.UPPER(), 1e37);
  int k = 16;
  QZ_VarParam* const bounded[] = {&VISC, &VISCV, &VISCL, &VISCL1, &VISCL2, &CP,  &CPV, &CPL,
                                  &CPL1, &CPL2,  &K,     &KV,     &KL,     &KL1, &KL2};
  for (QZ_VarParam* variable : bounded) run.Assign(k++, variable->LOWER(), -1.0);
  CumulativeElements(run, 31, FCCUM, components);
  CumulativeElements(run, 34, FMCCUM, components);
  run.Assign(37, FCUM, 0);
  run.Assign(38, FCUM.UPPER(), 1e20);
  run.Assign(39, FMCUM, 0);
  run.Assign(40, FMCUM.UPPER(), 1e20);
  run.Assign(41, FVCUM.SPEC(), QZ_SPEC_INITIAL);
  run.Assign(42, FVCUM, 0);
  run.Assign(43, FVCUM.UPPER(), 1e20);
  qz::UniformFractions(run, 44, TRUE_Y, components);
  qz::UniformFractions(run, 45, TRUE_X, components);
  qz::UniformFractions(run, 46, TRUE_S, components);
  run.Assign(47, POLYMER_IN_STREAM, "No");
  qz::UniformFractions(run, 48, ZPROPS, components);
  qz::UniformFractions(run, 49, Y, components);
  qz::UniformFractions(run, 50, X, components);
  qz::UniformFractions(run, 51, X1, components);
  qz::UniformFractions(run, 52, X2, components);
  run.Assign(53, DOFLASH, FlashRule(*this));
  FlashBasis(run, 54, PFLASH2, Selected(*this, "Vapor-Liquid"));
  FlashBasis(run, 55, PFLASH2W, Selected(*this, "Vapor-Liquid-FreeWater"));
  FlashBasis(run, 56, PFLASH3, Selected(*this, "Vapor-Liquid-Liquid"));
  if (!SameText(POLYMER_IN_STREAM.v(), "Yes") || !SameText(CALCPHASEPROPS.v(), "Yes")) return;
  const char* phases = VALIDPHASES.v();
  if (SameText(phases, "Liquid-Only"))
    PolymerSettings(run, 57, PLIQ, SEGMENTS);
  else if (SameText(phases, "Liquid-FreeWater"))
    PolymerSettings(run, 59, PLIQW, SEGMENTS);
  else if (SameText(phases, "Vapor-Liquid"))
    PolymerSettings(run, 61, PFLASH2, SEGMENTS);
  else if (SameText(phases, "Vapor-Liquid-FreeWater"))
    PolymerSettings(run, 63, PFLASH2W, SEGMENTS);
  else if (SameText(phases, "Vapor-Liquid-Liquid"))
    PolymerSettings(run, 65, PFLASH3, SEGMENTS);
}
