// The material stream's bindings and assignments (rows in material_stream.h):
// its arrays over their sets, the simulation's defaults, the choice of its
// sub-models, its option defaults, feed subsets and chemistry switches, and
// the options it hands its sub-models and its sensor, the specifications,
// bounds and initial values of a feed or a connected stream, and the stream
// class with its solid substreams.

#include <cstddef>
#include <iterator>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/row_probe.h"
#include "streams/feed_assignments.h"
#include "streams/material_stream_forms.h"
#include "streams/port_assignments.h"
#include "streams/stream_types.h"

using qz::SameText;
using qz::streams::ReverseFlow;
using qz::streams::StartFractions;
using Stream = QZ_MATERIALSTREAM;

// --- what the rows must give ---------------------------------------------------------

namespace {

// Every member the rows register after the links (frame/row_probe.h).
constexpr auto kRows = QZ_REGISTERED_ROWS(MATERIALSTREAM);

static_assert(qz::links::MATERIALSTREAM::kCount == 29, "29 links to global parameters");
static_assert(qz::links::MATERIALSTREAM::kCount + kRows.size() == 187, "187 registered members");
static_assert(qz::CountArrays(kRows) == 52, "52 arrays");
static_assert(qz::CountIndexSets(kRows) == 21, "21 internal index sets");

}  // namespace

// --- dimensions ----------------------------------------------------------------------

// Each array over its set in class order; the stream's component set is
// read afresh for every array bound to it.
void QZ_MATERIALSTREAM::Dimensions() {
  auto components = [this]() -> QZ_STRINGSET& { return ComponentList.Components(); };
  (*ZR).SetDim(FEEDINDEX);
  (*ZMR).SetDim(FEEDINDEX);
  (*ZVLSTDR).SetDim(FEEDINDEX);
  (*FCR).SetDim(FEEDINDEX);
  (*FMCR).SetDim(FEEDINDEX);
  (*FVLSTDCR).SetDim(FEEDINDEX);
  (*Z).SetDim(components());
  (*ZM).SetDim(components());
  (*ZVLSTD).SetDim(FEEDINDEX1);
  (*FC).SetDim(components());
  (*FMC).SetDim(components());
  (*FVLSTDC).SetDim(FEEDINDEX1);
  (*ZN).SetDim(components());
  (*ZMN).SetDim(components());
  (*ZVLSTDN).SetDim(FEEDINDEX1);
  (*FCN).SetDim(components());
  (*FMCN).SetDim(components());
  (*FVLSTDCN).SetDim(FEEDINDEX1);
  (*C).SetDim(FEEDINDEX);
  (*CM).SetDim(FEEDINDEX);
  (*Y).SetDim(VCOMPS);
  (*X).SetDim(LCOMPS);
  (*X1).SetDim(L1COMPS);
  (*X2).SetDim(L2COMPS);
  (*MWC).SetDim(components());
  (*VLSTDC).SetDim(components());
  (*Z_DIFF).SetDim(components());
  (*GEN).SetDim(components());
  (*ZR_N).SetDim(components());
  (*PSOL).SetDim(QZ_PSOL_SET1);
  (*PVAP).SetDim(QZ_PVAP_SET1);
  (*PEVAP).SetDim(QZ_PEVAP_SET1);
  (*PLIQ).SetDim(QZ_PLIQ_SET1);
  (*PELIQ).SetDim(QZ_PELIQ_SET1);
  (*PLIQW).SetDim(QZ_PLIQW_SET1);
  (*PFLASH2).SetDim(QZ_PFLASH2_SET1);
  (*PEFLASH2).SetDim(QZ_PEFLASH2_SET1);
  (*PFLASH2W).SetDim(QZ_PFLASH2W_SET1);
  (*PFLASH3).SetDim(QZ_PFLASH3_SET1);
  (*PSOL_REV).SetDim(QZ_PSOL_REV_SET1);
  (*PVAP_REV).SetDim(QZ_PVAP_REV_SET1);
  (*PEVAP_REV).SetDim(QZ_PEVAP_REV_SET1);
  (*PLIQ_REV).SetDim(QZ_PLIQ_REV_SET1);
  (*PELIQ_REV).SetDim(QZ_PELIQ_REV_SET1);
  (*PLIQW_REV).SetDim(QZ_PLIQW_REV_SET1);
  (*PFLASH2_REV).SetDim(QZ_PFLASH2_REV_SET1);
  (*PEFLASH2_REV).SetDim(QZ_PEFLASH2_REV_SET1);
  (*PFLASH2W_REV).SetDim(QZ_PFLASH2W_REV_SET1);
  (*PFLASH3_REV).SetDim(QZ_PFLASH3_REV_SET1);
  (*ASSAYS).SetDim(ASSAYNAMES);
  (*BLENDS).SetDim(BLENDNAMES);
  (*SSENSOR).SetDim(QZ_SSENSOR_SET1);
}

// --- the simulation's defaults -------------------------------------------------------

// One default per link, in the order of the links; set texts in text order.
void QZ_MATERIALSTREAM::GlobalDefaults(qz::AssignmentRun& run) {
  const qz::streams::AttributeSets sets;
  const QZ_StrSetValue streamClasses(
      "CONVEN\"MCINCPSD\"MIXCINC\"MIXCIPSD\"MIXCISLD\"MIXNC\"MIXNCPSD\"");
  // clang-format off
  QZ_LINK_DEFAULTS(run, m_globals,
                   QZ_ATTRIBUTE_LINK_DEFAULTS(sets),
                   (GLOBALFLASHBASIS,  "Equation"),
                   (GLOBALPDRIVEN,     false),
                   (GLOBALRFLOW,       false),
                   (GLOBALSTREAMCLASS, "CONVEN"),
                   (NINTERVALSCI,      10),
                   (NINTERVALSNC,      10),
                   (PROXANALATTS,      sets.proxanal),
                   (PROXANALCOMPS,     sets.none),
                   (STREAMCLASSSET,    streamClasses),
                   (SULFANALATTS,      sets.sulfanal),
                   (SULFANALCOMPS,     sets.none),
                   (T_MAX,             9726.85),
                   (T_MIN,             -253.15),
                   (ULTANALATTS,       sets.ultanal),
                   (ULTANALCOMPS,      sets.none),
                   (UPDATEVERSION,     13.2));
  // clang-format on
}

// --- the choice of the sub-models ----------------------------------------------------

namespace {

// One array's index set: {1} when every test of the row holds, tried in the
// order of the fields and stopping at the first that fails.
struct Selection {
  int k;
  QZ_INTEGERSET Stream::*set;
  const char* phases;        // VALIDPHASES must read this; null: any
  QZ_APPORT Stream::*open;   // this port must not be connected; null: either
  bool reverseFlow;          // the global GLOBALRFLOW, then PDRIVEN, must be true
  QZ_YESNO Stream::*option;  // this switch must read `text`; null: none
  const char* text;
  bool mixed;  // MIXEDSUBSTREAM must read "Yes"
};

constexpr bool kReverse = true;
constexpr bool kMixed = true;

// clang-format off
constexpr Selection kSelections[] = {
  {30, &Stream::QZ_PSOL_SET1,         "Solid-Only",             &Stream::IN_F,  !kReverse, nullptr,               nullptr, kMixed},
  {31, &Stream::QZ_PVAP_SET1,         "Vapor-Only",             &Stream::IN_F,  !kReverse, &Stream::EFLASH,       "No",    kMixed},
  {32, &Stream::QZ_PEVAP_SET1,        "Vapor-Only",             &Stream::IN_F,  !kReverse, &Stream::EFLASH,       "Yes",   kMixed},
  {33, &Stream::QZ_PLIQ_SET1,         "Liquid-Only",            &Stream::IN_F,  !kReverse, &Stream::TRUECOMPS,    "No",    kMixed},
  {34, &Stream::QZ_PELIQ_SET1,        "Liquid-Only",            &Stream::IN_F,  !kReverse, &Stream::TRUECOMPS,    "Yes",   kMixed},
  {35, &Stream::QZ_PLIQW_SET1,        "Liquid-FreeWater",       &Stream::IN_F,  !kReverse, nullptr,               nullptr, kMixed},
  {36, &Stream::QZ_PFLASH2_SET1,      "Vapor-Liquid",           &Stream::IN_F,  !kReverse, &Stream::TRUECOMPS,    "No",    kMixed},
  {37, &Stream::QZ_PEFLASH2_SET1,     "Vapor-Liquid",           &Stream::IN_F,  !kReverse, &Stream::TRUECOMPS,    "Yes",   kMixed},
  {38, &Stream::QZ_PFLASH2W_SET1,     "Vapor-Liquid-FreeWater", &Stream::IN_F,  !kReverse, nullptr,               nullptr, kMixed},
  {39, &Stream::QZ_PFLASH3_SET1,      "Vapor-Liquid-Liquid",    &Stream::IN_F,  !kReverse, nullptr,               nullptr, kMixed},
  {40, &Stream::QZ_PSOL_REV_SET1,     "Solid-Only",             &Stream::OUT_P, kReverse,  nullptr,               nullptr, kMixed},
  {41, &Stream::QZ_PVAP_REV_SET1,     "Vapor-Only",             &Stream::OUT_P, kReverse,  &Stream::EFLASH,       "No",    kMixed},
  {42, &Stream::QZ_PEVAP_REV_SET1,    "Vapor-Only",             &Stream::OUT_P, kReverse,  &Stream::EFLASH,       "Yes",   kMixed},
  {43, &Stream::QZ_PLIQ_REV_SET1,     "Liquid-Only",            &Stream::OUT_P, kReverse,  &Stream::TRUECOMPS,    "No",    kMixed},
  {44, &Stream::QZ_PELIQ_REV_SET1,    "Liquid-Only",            &Stream::OUT_P, kReverse,  &Stream::TRUECOMPS,    "Yes",   kMixed},
  {45, &Stream::QZ_PLIQW_REV_SET1,    "Liquid-FreeWater",       &Stream::OUT_P, kReverse,  nullptr,               nullptr, kMixed},
  {46, &Stream::QZ_PFLASH2_REV_SET1,  "Vapor-Liquid",           &Stream::OUT_P, kReverse,  &Stream::TRUECOMPS,    "No",    kMixed},
  {47, &Stream::QZ_PEFLASH2_REV_SET1, "Vapor-Liquid",           &Stream::OUT_P, kReverse,  &Stream::TRUECOMPS,    "Yes",   kMixed},
  {48, &Stream::QZ_PFLASH2W_REV_SET1, "Vapor-Liquid-FreeWater", &Stream::OUT_P, kReverse,  nullptr,               nullptr, kMixed},
  {49, &Stream::QZ_PFLASH3_REV_SET1,  "Vapor-Liquid-Liquid",    &Stream::OUT_P, kReverse,  nullptr,               nullptr, kMixed},
  {50, &Stream::QZ_SSENSOR_SET1,      nullptr,                  nullptr,        !kReverse, &Stream::SENSORACTIVE, "Yes",   !kMixed},
};
// clang-format on

constexpr bool NumberedFrom(int first) {
  for (const Selection& row : kSelections)
    if (row.k != first++) return false;
  return true;
}
static_assert(std::size(kSelections) == 21 && NumberedFrom(30), "index sets 30 to 50");

const Selection& SelectionNumber(int k) { return kSelections[k - kSelections[0].k]; }

bool Holds(Stream& s, const Selection& row) {
  if (row.phases != nullptr && !SameText(s.VALIDPHASES.v(), row.phases)) return false;
  if (row.open != nullptr && !IsFalse((s.*row.open).IsConnected.v())) return false;
  if (row.reverseFlow && !(*s.m_globals.GLOBALRFLOW).v()) return false;
  if (row.reverseFlow && !s.PDRIVEN.v()) return false;
  if (row.option != nullptr && !SameText((s.*row.option).v(), row.text)) return false;
  if (row.mixed && !SameText(s.MIXEDSUBSTREAM.v(), "Yes")) return false;
  return true;
}

}  // namespace

void QZ_MATERIALSTREAM::IndexSets(qz::AssignmentRun& run) {
  for (const Selection& row : kSelections) run.IndexSet(row.k, this->*row.set, Holds(*this, row));
}

// --- the options handed to the elements ----------------------------------------------

namespace {

// The text of the stream's that an element takes.
enum class StreamText { kValidPhases, kFlashBasis, kChemistryName };

// The member of element 1 of one array that takes an option of the stream,
// under the condition of the array's index set, worked out again when the
// row runs. The element is looked up with the checked look-up: one that the
// host has not made (yet) is skipped.
struct ElementOption {
  int k;
  int selection;  // the number of the array's index-set row
  QZ_VarParamProp* (*member)(Stream& s);
  StreamText value;
};

#define QZ_ELEMENT_MEMBER(ARRAY, MEMBER)                    \
  [](Stream& s) -> QZ_VarParamProp* {                       \
    auto* element = s.ARRAY.FindElement(1);                 \
    return element != nullptr ? &element->MEMBER : nullptr; \
  }

// clang-format off
constexpr ElementOption kElementOptions[] = {
  {122, 32, QZ_ELEMENT_MEMBER(PEVAP,        VALIDPHASES),   StreamText::kValidPhases},
  {123, 32, QZ_ELEMENT_MEMBER(PEVAP,        CHEMISTRYNAME), StreamText::kChemistryName},
  {124, 34, QZ_ELEMENT_MEMBER(PELIQ,        CHEMISTRYNAME), StreamText::kChemistryName},
  {125, 34, QZ_ELEMENT_MEMBER(PELIQ,        VALIDPHASES),   StreamText::kValidPhases},
  {126, 35, QZ_ELEMENT_MEMBER(PLIQW,        FLASHBASIS),    StreamText::kFlashBasis},
  {127, 36, QZ_ELEMENT_MEMBER(PFLASH2,      FLASHBASIS),    StreamText::kFlashBasis},
  {128, 37, QZ_ELEMENT_MEMBER(PEFLASH2,     CHEMISTRYNAME), StreamText::kChemistryName},
  {129, 37, QZ_ELEMENT_MEMBER(PEFLASH2,     VALIDPHASES),   StreamText::kValidPhases},
  {130, 38, QZ_ELEMENT_MEMBER(PFLASH2W,     FLASHBASIS),    StreamText::kFlashBasis},
  {131, 39, QZ_ELEMENT_MEMBER(PFLASH3,      FLASHBASIS),    StreamText::kFlashBasis},
  {132, 42, QZ_ELEMENT_MEMBER(PEVAP_REV,    VALIDPHASES),   StreamText::kValidPhases},
  {133, 42, QZ_ELEMENT_MEMBER(PEVAP_REV,    CHEMISTRYNAME), StreamText::kChemistryName},
  {134, 44, QZ_ELEMENT_MEMBER(PELIQ_REV,    CHEMISTRYNAME), StreamText::kChemistryName},
  {135, 44, QZ_ELEMENT_MEMBER(PELIQ_REV,    VALIDPHASES),   StreamText::kValidPhases},
  {136, 45, QZ_ELEMENT_MEMBER(PLIQW_REV,    FLASHBASIS),    StreamText::kFlashBasis},
  {137, 46, QZ_ELEMENT_MEMBER(PFLASH2_REV,  FLASHBASIS),    StreamText::kFlashBasis},
  {138, 47, QZ_ELEMENT_MEMBER(PEFLASH2_REV, CHEMISTRYNAME), StreamText::kChemistryName},
  {139, 47, QZ_ELEMENT_MEMBER(PEFLASH2_REV, VALIDPHASES),   StreamText::kValidPhases},
  {140, 48, QZ_ELEMENT_MEMBER(PFLASH2W_REV, FLASHBASIS),    StreamText::kFlashBasis},
  {141, 49, QZ_ELEMENT_MEMBER(PFLASH3_REV,  FLASHBASIS),    StreamText::kFlashBasis},
};
constexpr ElementOption kSensorOption =
  {225, 50, QZ_ELEMENT_MEMBER(SSENSOR,      VALIDPHASES),   StreamText::kValidPhases};
// clang-format on
#undef QZ_ELEMENT_MEMBER

constexpr bool OptionsNumberedFrom(int first) {
  for (const ElementOption& row : kElementOptions)
    if (row.k != first++) return false;
  return true;
}
static_assert(std::size(kElementOptions) == 20 && OptionsNumberedFrom(122),
              "element options 122 to 141");

// The chemistry structure the stream names; null while the host has bound
// none.
QZ_CHEMISTRY* Chemistry(Stream& s) {
  return qz::IsBound(s.CHEMISTRYNAME) ? &*s.CHEMISTRYNAME : nullptr;
}

// The name a structure holds, read back through the host's
// QZ_StructureType::v (the name as a string parameter).
const char* NameHeldBy(QZ_StructureType& structure) { return structure.v().v(); }

const char* TextFor(Stream& s, StreamText which) {
  switch (which) {
    case StreamText::kValidPhases:
      return s.VALIDPHASES.v();
    case StreamText::kFlashBasis:
      return s.FLASHBASIS.v();
    case StreamText::kChemistryName: {
      QZ_CHEMISTRY* chemistry = Chemistry(s);
      return chemistry != nullptr ? NameHeldBy(static_cast<QZ_StructureType&>(*chemistry))
                                  : nullptr;
    }
  }
  return nullptr;
}

void HandOver(Stream& s, qz::AssignmentRun& run, const ElementOption& row) {
  if (!Holds(s, SelectionNumber(row.selection))) return;
  const char* text = TextFor(s, row.value);
  if (text != nullptr) run.Assign(row.k, row.member(s), text);
}

}  // namespace

// --- specifications, bounds and initial values -----------------------------------------

namespace {

constexpr QZ_SpecType kFree = QZ_SPEC_FREE;
constexpr QZ_SpecType kFixed = QZ_SPEC_FIXED;

bool IsOpen(QZ_GENERICPORT& port) { return IsFalse(port.IsConnected.v()); }
bool Matched(QZ_Variable& variable) { return variable.ISMATCHED().v(); }

// A scalar variable of the stream, and an element of one of its arrays
// over a component (null when the array has none for it).
using ScalarOf = QZ_Variable& (*)(Stream& s);
using ElementOf = QZ_Variable* (*)(Stream& s, const char* c);
#define QZ_SCALAR(MEMBER) [](Stream& s) -> QZ_Variable& { return s.MEMBER; }
#define QZ_ELEMENT(ARRAY) \
  [](Stream& s, const char* c) -> QZ_Variable* { return s.ARRAY.FindElement(c); }

// The set a loop runs over.
enum class Over { kComponents, kFeedIndex, kFeedIndex1 };

const YWValue& SetOf(Stream& s, Over over) {
  switch (over) {
    case Over::kFeedIndex:
      return s.FEEDINDEX.v();
    case Over::kFeedIndex1:
      return s.FEEDINDEX1.v();
    case Over::kComponents:
      break;
  }
  return s.ComponentList.v();
}

// 149 to 156: the total flows' lower bounds, in this order from 149.
constexpr ScalarOf kBoundedTotals[] = {QZ_SCALAR(F),      QZ_SCALAR(FM),     QZ_SCALAR(FV),
                                       QZ_SCALAR(FVLSTD), QZ_SCALAR(FR),     QZ_SCALAR(FMR),
                                       QZ_SCALAR(FVR),    QZ_SCALAR(FVLSTDR)};
static_assert(std::size(kBoundedTotals) == 8, "bounds 149 to 156");

// 157 to 165: the component flows' lower bounds.
struct BoundedFlows {
  int k;
  ElementOf element;
  Over over;
};
// clang-format off
constexpr BoundedFlows kBoundedFlows[] = {
  {157, QZ_ELEMENT(FC),       Over::kComponents},
  {158, QZ_ELEMENT(FMC),      Over::kComponents},
  {159, QZ_ELEMENT(FVLSTDC),  Over::kFeedIndex1},
  {160, QZ_ELEMENT(FCN),      Over::kComponents},
  {161, QZ_ELEMENT(FMCN),     Over::kComponents},
  {162, QZ_ELEMENT(FVLSTDCN), Over::kFeedIndex1},
  {163, QZ_ELEMENT(FCR),      Over::kFeedIndex},
  {164, QZ_ELEMENT(FMCR),     Over::kFeedIndex},
  {165, QZ_ELEMENT(FVLSTDCR), Over::kFeedIndex},
};
// clang-format on

// 166 to 173: the specified total flow of the flow basis.
// clang-format off
constexpr qz::streams::TotalFlow<Stream> kTotalFlows[] = {
  {"Mole",   QZ_SCALAR(FR),      166, 170},
  {"Mass",   QZ_SCALAR(FMR),     167, 171},
  {"Volume", QZ_SCALAR(FVR),     168, 172},
  {"StdVol", QZ_SCALAR(FVLSTDR), 169, 173},
};
// clang-format on

// 174 to 193: T, P, VFR and VFMR by FEEDSPEC, numbered from k in this order;
// 194 and 195 for any other FEEDSPEC.
// clang-format off
constexpr qz::streams::FeedSpec kFeedSpecs[] = {
  {"PV",  kFree,  kFixed, kFixed, kFree,  174},
  {"TP",  kFixed, kFixed, kFree,  kFree,  178},
  {"TV",  kFixed, kFree,  kFixed, kFree,  182},
  {"PVm", kFree,  kFixed, kFree,  kFixed, 186},
  {"TVm", kFixed, kFree,  kFree,  kFixed, 190},
};
// clang-format on

// 196 to 203: the fixed composition of the composition basis, over FEEDINDEX;
// 204 the components' standard liquid volumes.
// clang-format off
constexpr qz::streams::Composition<Stream> kCompositions[] = {
  {"Mole-Frac",   QZ_ELEMENT(ZR),       196},
  {"Mass-Frac",   QZ_ELEMENT(ZMR),      197},
  {"StdVol-Frac", QZ_ELEMENT(ZVLSTDR),  198},
  {"Mole-Flow",   QZ_ELEMENT(FCR),      199},
  {"Mass-Flow",   QZ_ELEMENT(FMCR),     200},
  {"StdVol-Flow", QZ_ELEMENT(FVLSTDCR), 201},
  {"Mole-Conc",   QZ_ELEMENT(C),        202},
  {"Mass-Conc",   QZ_ELEMENT(CM),       203},
};
// clang-format on
#undef QZ_SCALAR
#undef QZ_ELEMENT

// The bases whose reverse feed is given in mass fractions (207, 208).
constexpr const char* kMassBases = "Mass-Conc\"Mass-Flow\"Mass-Frac\"";

bool OneOf(const char* text, const char* set) { return SetContainsName(text, QZ_StrSetValue(set)); }

// A port's reverse state fixed where its matching is `matched`, numbered
// from k in the order TREV, ZREV(c), HREV, AVREV (outlet) or TREV, HREV,
// ZREV(c), AVREV (inlet). ZREV follows the port's own list: a component of
// the stream's that the port lacks is skipped.
void FixReverse(qz::AssignmentRun& run, QZ_Variable& variable, int k, bool matched) {
  if (Matched(variable) == matched) run.Assign(k, variable.SPEC(), kFixed);
}
template <class Port>
void FixReverseZ(qz::AssignmentRun& run, Port& port, const QZ_SetValue& components, int k,
                 bool matched) {
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    QZ_Variable* z = port.ZREV.FindElement(c.v());
    if (z != nullptr && Matched(*z) == matched) run.Assign(k, z->SPEC(), kFixed);
  }
}

// 73 to 76: the ports' start compositions, 1/N of the stream's N.
void SpecifyPortCompositions(Stream& s, qz::AssignmentRun& run) {
  const QZ_SetValue& components = s.ComponentList.v();
  if (SetElementCount(components) <= 0) return;
  StartFractions(run, 73, s.IN_F.Z, s.IN_F.ComponentList.v(), components);
  StartFractions(run, 74, s.OUT_P.Z, s.OUT_P.ComponentList.v(), components);
  if (!ReverseFlow(s)) return;
  StartFractions(run, 75, s.IN_F.ZREV, s.IN_F.ComponentList.v(), components);
  StartFractions(run, 76, s.OUT_P.ZREV, s.OUT_P.ComponentList.v(), components);
}

// 93 and 94: a connected inlet whose AV the host has not matched.
void SpecifyInletAV(Stream& s, qz::AssignmentRun& run) {
  if (IsOpen(s.IN_F) || Matched(s.IN_F.AV)) return;
  run.Assign(93, s.IN_F.AV.SPEC(), kFixed);
  run.Assign(94, s.IN_F.AV, 1);
}

// 97 to 109: recording flags, start fractions and the temperature's bounds.
void RecordsAndStarts(Stream& s, qz::AssignmentRun& run) {
  const QZ_SetValue& components = s.ComponentList.v();
  run.Assign(97, s.F.RECORD(), true);
  run.Assign(98, s.FM.RECORD(), true);
  StartFractions(run, 99, s.ZR, s.FEEDINDEX.v(), components);
  StartFractions(run, 100, s.ZMR, s.FEEDINDEX.v(), components);
  StartFractions(run, 101, s.ZVLSTDR, s.FEEDINDEX.v(), components);
  StartFractions(run, 102, s.ZN, components, components);
  StartFractions(run, 103, s.ZMN, components, components);
  StartFractions(run, 104, s.ZVLSTDN, s.FEEDINDEX1.v(), components);
  run.Assign(105, s.T.RECORD(), true);
  run.Assign(106, s.T.UPPER(), (*s.m_globals.T_MAX).v());
  run.Assign(107, s.T.LOWER(), (*s.m_globals.T_MIN).v());
  run.Assign(108, s.P.RECORD(), true);
  run.Assign(109, s.VF.RECORD(), true);
}

// 149 to 165.
void BoundFlows(Stream& s, qz::AssignmentRun& run) {
  int k = 149;
  for (ScalarOf total : kBoundedTotals) run.Assign(k++, total(s).LOWER(), 0);
  for (const BoundedFlows& row : kBoundedFlows)
    for (QZ_StringSetIter c(SetOf(s, row.over)); c.More(); c.Next())
      run.Assign(row.k, qz::LowerOf(row.element(s, c.v())), 0);
}

// 174 to 206: a feed, or a cut.
void SpecifyFeed(Stream& s, qz::AssignmentRun& run) {
  qz::streams::SpecifyFeedState(s, run, kFeedSpecs, 194);
  qz::streams::SpecifyComposition(s, run, kCompositions, 204);
  run.Assign(205, s.IN_F.AV, 1.0);
  run.Assign(206, s.IN_F.AV.SPEC(), kFixed);
}

// 207 to 216: a connected inlet.
template <class Fractions, class From>
void ReverseFeed(Stream& s, qz::AssignmentRun& run, int k, Fractions& fractions, From& from) {
  for (QZ_StringSetIter c(s.FEEDINDEX.v()); c.More(); c.Next())
    run.Assign(k, qz::SpecOf(fractions.FindElement(c.v())), kFixed);
  YWValue common = s.FEEDINDEX.v();
  common *= s.ComponentList.v();
  for (QZ_StringSetIter c(common); c.More(); c.Next()) {
    QZ_Variable* start = from.FindElement(c.v());
    QZ_Variable* fraction = fractions.FindElement(c.v());
    if (start != nullptr && fraction != nullptr) run.Assign(k + 1, fraction->VALUE(), start->v());
  }
}

void SpecifyConnectedInlet(Stream& s, qz::AssignmentRun& run) {
  if (SameText(s.PASSTHROUGH.v(), "Cut")) {
    if (s.PDRIVEN.v())
      run.Assign(215, s.IN_F.P.SPEC(), kFixed);
    else
      run.Assign(216, s.IN_F.P.SPEC(), kFree);
    return;
  }
  const bool outletOpen = IsOpen(s.OUT_P);
  if (outletOpen && ReverseFlow(s)) {
    if (OneOf(s.COMPBASIS.v(), kMassBases))
      ReverseFeed(s, run, 207, s.ZMR, s.ZMN);
    else
      ReverseFeed(s, run, 209, s.ZR, s.ZN);
    run.Assign(211, s.OUT_P.TREV.SPEC(), kFixed);
    run.Assign(212, s.OUT_P.TREV.VALUE(), s.T.v());
  }
  if (s.PDRIVEN.v() && outletOpen)
    run.Assign(213, s.P.SPEC(), kFixed);
  else
    run.Assign(214, s.P.SPEC(), kFree);
}

// 142 to 224.
void Specify(Stream& s, qz::AssignmentRun& run) {
  if (SameText(s.MIXEDSUBSTREAM.v(), "No")) {
    if (!IsOpen(s.IN_F)) return;
    QZ_APPORT& out = s.OUT_P;
    run.Assign(142, out.AV.SPEC(), kFixed);
    run.Assign(143, out.F.SPEC(), kFixed);
    run.Assign(144, out.T.SPEC(), kFixed);
    run.Assign(145, out.P.SPEC(), kFixed);
    for (QZ_StringSetIter c(out.ComponentList.v()); c.More(); c.Next())
      run.Assign(146, qz::SpecOf(out.Z.FindElement(c.v())), kFixed);
    run.Assign(147, out.H.SPEC(), kFixed);
    run.Assign(148, out.V.SPEC(), kFixed);
    return;
  }
  const bool reverse = ReverseFlow(s);
  if (!reverse) BoundFlows(s, run);
  qz::streams::SpecifyTotalFlow(s, run, kTotalFlows);
  if (IsOpen(s.IN_F) || SameText(s.PASSTHROUGH.v(), "Cut")) SpecifyFeed(s, run);
  if (!IsOpen(s.IN_F)) SpecifyConnectedInlet(s, run);
  const QZ_SetValue& components = s.ComponentList.v();
  if (reverse && !IsOpen(s.OUT_P)) {
    FixReverse(run, s.OUT_P.TREV, 217, false);
    FixReverseZ(run, s.OUT_P, components, 218, false);
    FixReverse(run, s.OUT_P.HREV, 219, false);
    FixReverse(run, s.OUT_P.AVREV, 220, false);
  }
  if (!reverse && !IsOpen(s.IN_F)) {
    FixReverse(run, s.IN_F.TREV, 221, true);
    FixReverse(run, s.IN_F.HREV, 222, true);
    FixReverseZ(run, s.IN_F, components, 223, true);
    FixReverse(run, s.IN_F.AVREV, 224, true);
  }
}

}  // namespace

// --- stream class and solid substreams ---------------------------------------------------

namespace {

// What a stream class switches on when solids are present; the numbers of
// the distribution switches it sets to 1 (0: none), PSDCI's first.
struct StreamClass {
  const char* name;
  bool nc, ci;
  int psdci, psdnc;
};
// clang-format off
constexpr StreamClass kStreamClasses[] = {
  {"CONVEN",   false, false, 0,   0},
  {"MCINCPSD", true,  true,  235, 236},
  {"MIXCINC",  true,  true,  0,   0},
  {"MIXNC",    true,  false, 0,   0},
  {"MIXNCPSD", true,  false, 0,   238},
  {"MIXCISLD", false, true,  0,   0},
  {"MIXCIPSD", false, true,  237, 0},
};
// clang-format on

// One substream's members of the stream and of a port, and its globals.
struct Substream {
  QZ_COMPONENTLISTNAME Stream::*list;
  QZ_INTEGERSET Stream::*set;
  QZ_INTEGERPARAMETER Stream::*psd;
  QZ_COMPONENTLISTNAME QZ_APPORT::*portList;
  QZ_INTEGERSET QZ_APPORT::*portSet;
  QZ_INTEGERPARAMETER QZ_APPORT::*portPsd;
  int k;  // the first of the six hand-over numbers
};
// clang-format off
constexpr Substream kNc = {&Stream::NCSOLIDS,    &Stream::NCSOLID,    &Stream::PSDNC,
                           &QZ_APPORT::NCSOLIDS, &QZ_APPORT::NCSOLID, &QZ_APPORT::PSDNC, 239};
constexpr Substream kCi = {&Stream::CISOLIDS,    &Stream::CISOLID,    &Stream::PSDCI,
                           &QZ_APPORT::CISOLIDS, &QZ_APPORT::CISOLID, &QZ_APPORT::PSDCI, 253};
// clang-format on

// A feed's solid variable fixed over its loops (outer first): i over the
// port's substream set, then c over the port's list of the substream, j
// over the size intervals, or c and a over a global component and
// attribute set.
enum class SolidLoop { kSubstream, kComponents, kIntervals, kAttributes };
struct SolidSpec {
  int k;
  SolidLoop loop;
  QZ_Variable* (*element)(QZ_APPORT& p, int i, const char* c, const char* a, int j);
  QZ_STRINGSET* (*comps)(Stream& s);  // kAttributes: the components
  QZ_STRINGSET* (*atts)(Stream& s);   // and the attributes
  int (*intervals)(Stream& s);        // kIntervals: the global interval count
};

#define QZ_SOLID_I(ARRAY)                                                  \
  [](QZ_APPORT& p, int i, const char*, const char*, int) -> QZ_Variable* { \
    return p.ARRAY.FindElement(i);                                         \
  }
#define QZ_SOLID_IS(ARRAY)                                                   \
  [](QZ_APPORT& p, int i, const char* c, const char*, int) -> QZ_Variable* { \
    return p.ARRAY.FindElement(i, c);                                        \
  }
#define QZ_SOLID_II(ARRAY)                                                   \
  [](QZ_APPORT& p, int i, const char*, const char*, int j) -> QZ_Variable* { \
    return p.ARRAY.FindElement(i, j);                                        \
  }
#define QZ_SOLID_ISS(ARRAY)                                                    \
  [](QZ_APPORT& p, int i, const char* c, const char* a, int) -> QZ_Variable* { \
    return p.ARRAY.FindElement(i, c, a);                                       \
  }
#define QZ_GLOBAL_SET(LINK) [](Stream& s) -> QZ_STRINGSET* { return &*s.m_globals.LINK; }
#define QZ_GLOBAL_INT(LINK) [](Stream& s) -> int { return (*s.m_globals.LINK).v(); }
#define QZ_ATTRIBUTES(K, ARRAY, COMPS, ATTS)                                                   \
  {                                                                                            \
    K, SolidLoop::kAttributes, QZ_SOLID_ISS(ARRAY), QZ_GLOBAL_SET(COMPS), QZ_GLOBAL_SET(ATTS), \
        nullptr                                                                                \
  }

// clang-format off
const SolidSpec kNcSpecs[] = {
  {245, SolidLoop::kSubstream,  QZ_SOLID_I(FM_NC),  nullptr, nullptr, nullptr},
  {246, SolidLoop::kSubstream,  QZ_SOLID_I(T_NC),   nullptr, nullptr, nullptr},
  {247, SolidLoop::kComponents, QZ_SOLID_IS(ZM_NC), nullptr, nullptr, nullptr},
  {248, SolidLoop::kIntervals,  QZ_SOLID_II(PSD_NC), nullptr, nullptr, QZ_GLOBAL_INT(NINTERVALSNC)},
  QZ_ATTRIBUTES(249, PROXANAL, PROXANALCOMPS, PROXANALATTS),
  QZ_ATTRIBUTES(250, ULTANAL,  ULTANALCOMPS,  ULTANALATTS),
  QZ_ATTRIBUTES(251, GENANAL,  GENANALCOMPS,  GENANALATTS),
  QZ_ATTRIBUTES(252, SULFANAL, SULFANALCOMPS, SULFANALATTS),
};
const SolidSpec kCiSpecs[] = {
  {259, SolidLoop::kSubstream,  QZ_SOLID_I(F_CI),   nullptr, nullptr, nullptr},
  {260, SolidLoop::kSubstream,  QZ_SOLID_I(T_CI),   nullptr, nullptr, nullptr},
  {261, SolidLoop::kComponents, QZ_SOLID_IS(Z_CI),  nullptr, nullptr, nullptr},
  {262, SolidLoop::kIntervals,  QZ_SOLID_II(PSD_CI), nullptr, nullptr, QZ_GLOBAL_INT(NINTERVALSCI)},
  QZ_ATTRIBUTES(263, CAUSR1, CAUSR1COMPS, CAUSRATTS),
  QZ_ATTRIBUTES(264, CAUSR2, CAUSR2COMPS, CAUSRATTS),
  QZ_ATTRIBUTES(265, CAUSR3, CAUSR3COMPS, CAUSRATTS),
  QZ_ATTRIBUTES(266, CAUSR4, CAUSR4COMPS, CAUSRATTS),
  QZ_ATTRIBUTES(267, CAUSR5, CAUSR5COMPS, CAUSRATTS),
  QZ_ATTRIBUTES(268, CAUSRA, CAUSRACOMPS, CAUSRATTS),
  QZ_ATTRIBUTES(269, CAUSRB, CAUSRBCOMPS, CAUSRATTS),
  QZ_ATTRIBUTES(270, CAUSRC, CAUSRCCOMPS, CAUSRATTS),
  QZ_ATTRIBUTES(271, CAUSRD, CAUSRDCOMPS, CAUSRATTS),
  QZ_ATTRIBUTES(272, CAUSRE, CAUSRECOMPS, CAUSRATTS),
};
// clang-format on
#undef QZ_ATTRIBUTES
#undef QZ_GLOBAL_INT
#undef QZ_GLOBAL_SET
#undef QZ_SOLID_ISS
#undef QZ_SOLID_II
#undef QZ_SOLID_IS
#undef QZ_SOLID_I

void FixSolid(Stream& s, qz::AssignmentRun& run, const Substream& sub, const SolidSpec& row) {
  QZ_APPORT& in = s.IN_F;
  for (QZ_IntegerSetIter i((in.*sub.portSet).v()); i.More(); i.Next()) {
    switch (row.loop) {
      case SolidLoop::kSubstream:
        run.Assign(row.k, qz::SpecOf(row.element(in, i.v(), nullptr, nullptr, 0)), kFixed);
        break;
      case SolidLoop::kComponents:
        for (QZ_StringSetIter c((in.*sub.portList).v()); c.More(); c.Next())
          run.Assign(row.k, qz::SpecOf(row.element(in, i.v(), c.v(), nullptr, 0)), kFixed);
        break;
      case SolidLoop::kIntervals: {
        // Elements the port's own run has not made yet are skipped: the
        // first run that gives the port its switch comes before them.
        const int count = qz::streams::IntervalCount((in.*sub.portPsd).v(), row.intervals(s));
        for (int j = 1; j <= count; ++j)
          run.Assign(row.k, qz::SpecOf(row.element(in, i.v(), nullptr, nullptr, j)), kFixed);
        break;
      }
      case SolidLoop::kAttributes:
        for (QZ_StringSetIter c(row.comps(s)->v()); c.More(); c.Next())
          for (QZ_StringSetIter a(row.atts(s)->v()); a.More(); a.Next())
            run.Assign(row.k, qz::SpecOf(row.element(in, i.v(), c.v(), a.v(), 0)), kFixed);
        break;
    }
  }
}

// 239 to 244 and 253 to 258 to both ports; for a feed, the Fixed solid
// variables of the inlet.
template <std::size_t N>
void HandOverSubstream(Stream& s, qz::AssignmentRun& run, const Substream& sub,
                       const SolidSpec (&specs)[N]) {
  if (SetElementCount((s.*sub.set).v()) <= 0) return;
  int k = sub.k;
  for (QZ_APPORT* port : {&s.IN_F, &s.OUT_P}) {
    run.Assign(k++, port->*sub.portList, (s.*sub.list).ListName());
    run.Assign(k++, port->*sub.portSet, (s.*sub.set).v());
    run.Assign(k++, port->*sub.portPsd, (s.*sub.psd).v());
  }
  if (!IsOpen(s.IN_F)) return;
  for (const SolidSpec& row : specs) FixSolid(s, run, sub, row);
}

// 226 to 272.
void SolidSubstreams(Stream& s, qz::AssignmentRun& run) {
  run.Assign(226, s.STREAMCLASS, (*s.m_globals.GLOBALSTREAMCLASS).v());
  run.Assign(227, s.STREAMCLASS.VALID(), (*s.m_globals.STREAMCLASSSET).v());
  run.Assign(228, s.SOLIDSPRESENT.VALUE(), "No");
  run.Assign(229, s.PSDCI, 0);
  run.Assign(230, s.PSDNC, 0);
  if (!SameText(s.SOLIDSPRESENT.v(), "Yes")) return;
  const StreamClass* cls = nullptr;
  for (const StreamClass& row : kStreamClasses)
    if (SameText(s.STREAMCLASS.v(), row.name)) {
      cls = &row;
      break;
    }
  if (cls != nullptr) {
    const QZ_IntSetValue one("1\"");  // the set text of {1}
    if (cls->nc) {
      run.Assign(231, s.NCSOLIDS, "NC1");
      if (SetElementCount(s.NCSOLIDS.v()) > 0) run.Assign(232, s.NCSOLID, one);
    }
    if (cls->ci) {
      run.Assign(233, s.CISOLIDS, "CI1");
      if (SetElementCount(s.CISOLIDS.v()) > 0) run.Assign(234, s.CISOLID, one);
    }
    if (cls->psdci != 0) run.Assign(cls->psdci, s.PSDCI, 1);
    if (cls->psdnc != 0) run.Assign(cls->psdnc, s.PSDNC, 1);
  }
  HandOverSubstream(s, run, kNc, kNcSpecs);
  HandOverSubstream(s, run, kCi, kCiSpecs);
}

}  // namespace

// --- the assignments -----------------------------------------------------------------

namespace {

// The subsets 59 to 68 start empty.
constexpr QZ_STRINGSET Stream::*kSubsets[] = {
    &Stream::FEEDCOMPS,  &Stream::FEEDINDEX, &Stream::FEEDINDEX1, &Stream::VCOMPS,
    &Stream::LCOMPS,     &Stream::SCOMPS,    &Stream::L1COMPS,    &Stream::L2COMPS,
    &Stream::ASSAYNAMES, &Stream::BLENDNAMES};
static_assert(std::size(kSubsets) == 10, "subsets 59 to 68");

// A feed's phase subsets by its valid phases: the first row whose phases
// match gives each of its sets the components, numbered from k.
struct PhaseSubsets {
  const char* phases;
  int k;
  QZ_STRINGSET Stream::*sets[3];
};
// clang-format off
constexpr PhaseSubsets kPhaseSubsets[] = {
  {"Vapor-Only",             80, {&Stream::VCOMPS}},
  {"Liquid-Only",            81, {&Stream::LCOMPS}},
  {"Solid-Only",             82, {&Stream::SCOMPS}},
  {"Liquid-FreeWater",       83, {&Stream::L1COMPS, &Stream::L2COMPS}},
  {"Vapor-Liquid",           85, {&Stream::VCOMPS,  &Stream::LCOMPS}},
  {"Vapor-Liquid-FreeWater", 87, {&Stream::VCOMPS,  &Stream::L1COMPS, &Stream::L2COMPS}},
  {"Vapor-Liquid-Liquid",    90, {&Stream::VCOMPS,  &Stream::L1COMPS, &Stream::L2COMPS}},
};
// clang-format on

// The composition bases whose feed equations run over FEEDINDEX1.
constexpr const char* kFeedIndex1Bases = "Mass-Conc\"Mole-Conc\"StdVol-Flow\"StdVol-Frac\"";

}  // namespace

// In source order. Every test reads the value current at that moment, so a
// value assigned earlier in the run counts; the user's values beat every
// assignment.
void QZ_MATERIALSTREAM::Assignments(qz::AssignmentRun& run) {
  const QZ_SetValue& components = ComponentList.v();

  // Option defaults.
  run.Assign(51, VALIDPHASES, "Vapor-Liquid");
  run.Assign(52, FLOWBASIS, "Mole");
  run.Assign(53, COMPBASIS, "Mole-Flow");
  run.Assign(54, TOTFLOWSPEC, true);
  run.Assign(55, FEEDSPEC, " ");
  run.Assign(56, PDRIVEN, (*m_globals.GLOBALPDRIVEN).v());
  run.Assign(57, SOLVENT.VALID(), components);
  run.Assign(58, ASSAYBLEND, false);
  {
    const QZ_SetValue empty;
    int k = 59;
    for (QZ_STRINGSET Stream::*subset : kSubsets) run.Assign(k++, this->*subset, empty);
  }
  run.Assign(69, SENSORACTIVE, "No");
  run.Assign(70, TEARSTREAM, false);
  run.Assign(71, FLASHBASIS, (*m_globals.GLOBALFLASHBASIS).v());
  if (PDRIVEN.v()) run.Assign(72, TOTFLOWSPEC, true);

  SpecifyPortCompositions(*this, run);

  // A feed's subsets.
  if (IsFalse(IN_F.IsConnected.v())) {
    if (ASSAYBLEND.v())
      run.Assign(77, FEEDINDEX, FEEDCOMPS.v());
    else
      run.Assign(78, FEEDINDEX, components);
    if (SameText(FLOWBASIS.v(), "StdVol") ||
        SetContainsName(COMPBASIS.v(), QZ_StrSetValue(kFeedIndex1Bases)))
      run.Assign(79, FEEDINDEX1, components);
    for (const PhaseSubsets& row : kPhaseSubsets) {
      if (!SameText(VALIDPHASES.v(), row.phases)) continue;
      int k = row.k;
      for (QZ_STRINGSET Stream::*set : row.sets)
        if (set != nullptr) run.Assign(k++, this->*set, components);
      break;
    }
  }

  SpecifyInletAV(*this, run);

  // The feed subset of material flowing back in through an open outlet.
  if ((*m_globals.GLOBALRFLOW).v() && PDRIVEN.v() && IsFalse(OUT_P.IsConnected.v())) {
    if (ASSAYBLEND.v())
      run.Assign(95, FEEDINDEX, FEEDCOMPS.v());
    else
      run.Assign(96, FEEDINDEX, components);
  }

  RecordsAndStarts(*this, run);

  // Chemistry and true components, from the component list's options.
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(110, GEN.FindElement(c.v()), 0.0);
  const QZ_ComponentListOptionArray& options = ComponentList.OptionArray();
  run.Assign(111, GLOBALCHEM, options("CHEMISTRY").v());
  run.Assign(112, SIMAPP, options("TRUE-COMP").v());
  for (QZ_StringSetIter s(SIMAPP.v()); s.More(); s.Next()) run.Assign(113, SSIMAPP, s.v());
  const bool chemistry = SameText(SSIMAPP.v(), "Yes") &&
                         GLOBALCHEM.v() != QZ_StrSetValue("<none>\"") &&
                         GLOBALCHEM.v() != QZ_SetValue();
  if (chemistry) {
    run.Assign(114, EFLASH, "Yes");
    if (SameText(VALIDPHASES.v(), "Liquid-Only") || SameText(VALIDPHASES.v(), "Vapor-Liquid"))
      run.Assign(115, TRUECOMPS, "Yes");
    else
      run.Assign(116, TRUECOMPS, "No");
  } else {
    run.Assign(117, EFLASH, "No");
    run.Assign(118, TRUECOMPS, "No");
  }
  for (QZ_StringSetIter g(GLOBALCHEM.v()); g.More(); g.Next()) {
    const YWValue id = QZ_Concat("Chemistry.", g.v());
    run.Assign(119, CHEMID, id.String());
  }
  run.Assign(120, Chemistry(*this), CHEMID.v());
  run.Assign(121, MIXEDSUBSTREAM, "Yes");

  // The options of the sub-models.
  for (const ElementOption& row : kElementOptions) HandOver(*this, run, row);

  // Specifications and bounds.
  Specify(*this, run);

  // The sensor's valid phases.
  HandOver(*this, run, kSensorOption);

  // The stream class and the solid substreams.
  SolidSubstreams(*this, run);
}
