// The material stream's bindings and assignments (rows in material_stream.h):
// its arrays over their sets, the simulation's defaults, the choice of its
// sub-models, its option defaults, feed subsets and chemistry switches, and
// the options it hands its sub-models and its sensor. The places of the
// specifications, bounds and initial values and of the solid substreams are
// marked among the assignments.

#include <cstddef>
#include <iterator>
#include <type_traits>

#include "frame/assignments.h"
#include "frame/helpers.h"
#include "streams/port_assignments.h"
#include "streams/stream_types.h"

using qz::SameText;
using Stream = QZ_MATERIALSTREAM;

// --- what the rows must give ---------------------------------------------------------

namespace {

// The registering rows, told apart from the others by the kit's probe: 1
// for MEMBER and REGISTER, 0 for every other kind.
#define QZ_STREAM_REGISTERS_MEMBER ~, 1
#define QZ_STREAM_REGISTERS_REGISTER ~, 1
#define QZ_STREAM_REGISTERS(KIND) QZ_KIT_SECOND(QZ_STREAM_REGISTERS_##KIND, 0)
#define QZ_STREAM_FOR_REGISTERED(KIND, ...) \
  QZ_KIT_CAT(QZ_STREAM_REGISTERED_, QZ_STREAM_REGISTERS(KIND))(__VA_ARGS__)
#define QZ_STREAM_REGISTERED_0(...)
#define QZ_STREAM_REGISTERED_1(NAME, ...) RegisteredAs<decltype(Stream::NAME)>(#NAME),

// A member the rows register, with whether it is an array.
struct Registered {
  const char* name;
  bool array;
};
template <class M>
constexpr Registered RegisteredAs(const char* name) {
  return {name, std::is_base_of_v<QZ_Matrix, M>};
}

// Every member the rows register after the links.
constexpr Registered kRegistered[] = {QZ_BODY_MATERIALSTREAM(QZ_STREAM_FOR_REGISTERED)};

constexpr bool IsInternalIndexSet(const char* name) {
  std::size_t n = 0;
  while (name[n] != '\0') ++n;
  return n > 8 && name[0] == 'Q' && name[1] == 'Z' && name[2] == '_' && name[n - 5] == '_' &&
         name[n - 4] == 'S' && name[n - 3] == 'E' && name[n - 2] == 'T' && name[n - 1] == '1';
}

constexpr int Count(bool (*holds)(const Registered&)) {
  int n = 0;
  for (const Registered& member : kRegistered) n += holds(member) ? 1 : 0;
  return n;
}

static_assert(qz::links::MATERIALSTREAM::kCount == 29, "29 links to global parameters");
static_assert(qz::links::MATERIALSTREAM::kCount + std::size(kRegistered) == 187,
              "187 registered members");
static_assert(Count([](const Registered& m) { return m.array; }) == 52, "52 arrays");
static_assert(Count([](const Registered& m) { return IsInternalIndexSet(m.name); }) == 21,
              "21 internal index sets");

#undef QZ_STREAM_REGISTERS_MEMBER
#undef QZ_STREAM_REGISTERS_REGISTER
#undef QZ_STREAM_REGISTERS
#undef QZ_STREAM_FOR_REGISTERED
#undef QZ_STREAM_REGISTERED_0
#undef QZ_STREAM_REGISTERED_1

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

  // 73-76: the ports' initial compositions (specifications, bounds and initial values).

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

  // 93-94: the inlet's AV (specifications, bounds and initial values).

  // The feed subset of material flowing back in through an open outlet.
  if ((*m_globals.GLOBALRFLOW).v() && PDRIVEN.v() && IsFalse(OUT_P.IsConnected.v())) {
    if (ASSAYBLEND.v())
      run.Assign(95, FEEDINDEX, FEEDCOMPS.v());
    else
      run.Assign(96, FEEDINDEX, components);
  }

  // 97-109: recording flags, initial fractions and temperature bounds
  // (specifications, bounds and initial values).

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

  // 142-224: specifications and bounds (specifications, bounds and initial values).

  // The sensor's valid phases.
  HandOver(*this, run, kSensorOption);

  // 226-272: stream class and solid substreams.
}
