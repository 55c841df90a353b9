// The polymer stream's assignments 57 to 250 and 254 to 347 (rows in
// polymer_stream.h; the frame, the global defaults, the index sets and the
// distribution points 251 to 253 are in polymer_stream.cpp): the core
// stream's option defaults, feed subsets, start fractions and
// specifications, the polymer options, attribute
// sets and scales, the attributes' start values and bounds,
// the sets handed to both ports, a feed's fixed attributes and the polymer
// settings of the phase sub-model and the sensor.
//
// The material stream's steps that this stream repeats row for row are the
// shared drivers of streams/feed_assignments.h, here with this stream's
// numbers; element 1 of a sub-model array is always reached through the
// checked look-up, so a missing element is skipped.

#include <cstddef>
#include <iterator>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "streams/feed_assignments.h"
#include "streams/material_stream_links.h"
#include "streams/stream_types.h"

using qz::SameText;
using qz::streams::ByComponent;
using qz::streams::Scalar;
using qz::streams::StartFractions;
using Stream = QZ_POLYMERSTREAM;
using Links = qz::links::POLYMERSTREAM;

namespace {

constexpr QZ_SpecType kFree = QZ_SPEC_FREE;
constexpr QZ_SpecType kFixed = QZ_SPEC_FIXED;

bool InletOpen(Stream& s) { return IsFalse(s.IN_F.IsConnected.v()) != 0; }

// --- 57 to 150: the core stream -------------------------------------------------------

// 65 to 73 start empty.
constexpr QZ_STRINGSET Stream::*kSubsets[] = {
    &Stream::FEEDCOMPS, &Stream::FEEDINDEX,  &Stream::FEEDINDEX1,
    &Stream::VCOMPS,    &Stream::LCOMPS,     &Stream::L1COMPS,
    &Stream::L2COMPS,   &Stream::ASSAYNAMES, &Stream::BLENDNAMES};
static_assert(std::size(kSubsets) == 9, "subsets 65 to 73");

// The composition bases whose feed equations run over FEEDINDEX1 (80).
constexpr const char* kFeedIndex1Bases = "Mass-Conc\"Mole-Conc\"StdVol-Flow\"StdVol-Frac\"";

// A feed's phase subsets by its valid phases: the first row whose phases
// match gives each of its sets the components, numbered from k. No row for
// "Solid-Only": this stream has no solid subset.
struct PhaseSubsets {
  const char* phases;
  int k;
  QZ_STRINGSET Stream::*sets[3];
};
// clang-format off
constexpr PhaseSubsets kPhaseSubsets[] = {
  {"Vapor-Only",             81, {&Stream::VCOMPS}},
  {"Liquid-Only",            82, {&Stream::LCOMPS}},
  {"Liquid-FreeWater",       83, {&Stream::L1COMPS, &Stream::L2COMPS}},
  {"Vapor-Liquid",           85, {&Stream::VCOMPS,  &Stream::LCOMPS}},
  {"Vapor-Liquid-FreeWater", 87, {&Stream::VCOMPS,  &Stream::L1COMPS, &Stream::L2COMPS}},
  {"Vapor-Liquid-Liquid",    90, {&Stream::VCOMPS,  &Stream::L1COMPS, &Stream::L2COMPS}},
};
// clang-format on

// Element i of a phase array's FLASHBASIS, and the polymer settings of its
// element 1 (frame/assignments.h); both skip an element the host has not
// made.
template <auto Array>
QZ_VarParamProp* FlashBasisOf(Stream& s, int i) {
  auto* element = (s.*Array).FindElement(i);
  return element != nullptr ? &element->FLASHBASIS : nullptr;
}
template <auto Array>
void PolymerSettingsOf(qz::AssignmentRun& run, int k, Stream& s) {
  qz::PolymerSettings(run, k, s.*Array, s.SEGMENTS);
}

// The phase sub-model array of each valid-phases text, as the index sets
// 49 to 54 choose it: the number that hands its element the stream's flash
// basis (103 to 106; none for the vapour and liquid models, which have no
// flash basis) and the first of the two that hand it the polymer settings
// (334 to 345).
struct PhaseArray {
  const char* phases;
  int basis;
  QZ_VarParamProp* (*flashBasis)(Stream& s, int i);
  int polymer;
  void (*polymerSettings)(qz::AssignmentRun& run, int k, Stream& s);
};
// clang-format off
constexpr PhaseArray kPhaseArrays[] = {
  {"Vapor-Only",             0,   nullptr,                          334, &PolymerSettingsOf<&Stream::PVAP>},
  {"Liquid-Only",            0,   nullptr,                          336, &PolymerSettingsOf<&Stream::PLIQ>},
  {"Liquid-FreeWater",       103, &FlashBasisOf<&Stream::PLIQW>,    338, &PolymerSettingsOf<&Stream::PLIQW>},
  {"Vapor-Liquid",           104, &FlashBasisOf<&Stream::PFLASH2>,  340, &PolymerSettingsOf<&Stream::PFLASH2>},
  {"Vapor-Liquid-FreeWater", 105, &FlashBasisOf<&Stream::PFLASH2W>, 342, &PolymerSettingsOf<&Stream::PFLASH2W>},
  {"Vapor-Liquid-Liquid",    106, &FlashBasisOf<&Stream::PFLASH3>,  344, &PolymerSettingsOf<&Stream::PFLASH3>},
};
// clang-format on

// The test of the array's index set (49 to 54), read again now: its phases,
// with the inlet open.
bool Selected(Stream& s, const PhaseArray& row) {
  return SameText(s.VALIDPHASES.v(), row.phases) && InletOpen(s);
}

// 107 to 114: the specified total flow of the flow basis.
// clang-format off
constexpr qz::streams::TotalFlow<Stream> kTotalFlows[] = {
  {"Mole",   &Scalar<&Stream::FR>,      107, 111},
  {"Mass",   &Scalar<&Stream::FMR>,     108, 112},
  {"Volume", &Scalar<&Stream::FVR>,     109, 113},
  {"StdVol", &Scalar<&Stream::FVLSTDR>, 110, 114},
};

// 115 to 134: T, P, VFR and VFMR by FEEDSPEC; 135 and 136 for any other.
constexpr qz::streams::FeedSpec kFeedSpecs[] = {
  {"PV",  kFree,  kFixed, kFixed, kFree,  115},
  {"TP",  kFixed, kFixed, kFree,  kFree,  119},
  {"TV",  kFixed, kFree,  kFixed, kFree,  123},
  {"PVm", kFree,  kFixed, kFree,  kFixed, 127},
  {"TVm", kFixed, kFree,  kFree,  kFixed, 131},
};

// 137 to 144: the fixed composition of the composition basis, over
// FEEDINDEX; 145 the components' standard liquid volumes.
constexpr qz::streams::Composition<Stream> kCompositions[] = {
  {"Mole-Frac",   &ByComponent<&Stream::ZR>,       137},
  {"Mass-Frac",   &ByComponent<&Stream::ZMR>,      138},
  {"StdVol-Frac", &ByComponent<&Stream::ZVLSTDR>,  139},
  {"Mole-Flow",   &ByComponent<&Stream::FCR>,      140},
  {"Mass-Flow",   &ByComponent<&Stream::FMCR>,     141},
  {"StdVol-Flow", &ByComponent<&Stream::FVLSTDCR>, 142},
  {"Mole-Conc",   &ByComponent<&Stream::C>,        143},
  {"Mass-Conc",   &ByComponent<&Stream::CM>,       144},
};
// clang-format on

// 146 to 149: the pressure of a stream whose inlet is connected.
void ConnectedPressure(Stream& s, qz::AssignmentRun& run) {
  if (!SameText(s.PASSTHROUGH.v(), "Cut")) {
    if (s.PDRIVEN.v() && IsFalse(s.OUT_P.IsConnected.v()))
      run.Assign(146, s.P.SPEC(), kFixed);
    else
      run.Assign(147, s.P.SPEC(), kFree);
  } else if (s.PDRIVEN.v()) {
    run.Assign(148, s.IN_F.P.SPEC(), kFixed);
  } else {
    run.Assign(149, s.IN_F.P.SPEC(), kFree);
  }
}

// --- 151 to 210: polymer options, attribute sets and scales -----------------------------

// 163 to 168: a selection of attributes times the simulation's set of one
// kind.
struct AttributeKind {
  int k;
  QZ_STRINGSET Stream::*set;
  QZ_STRINGSET Stream::*selection;
  QZ_Global<QZ_STRINGSET> Links::*kind;
};
// clang-format off
constexpr AttributeKind kAttributeKinds[] = {
  {163, &Stream::ATTS,        &Stream::POLYATTSEL, &Links::ATTSET},
  {164, &Stream::SEGATTS,     &Stream::POLYATTSEL, &Links::SEGATTSET},
  {165, &Stream::SITEATTS,    &Stream::POLYATTSEL, &Links::SITEATTSET},
  {166, &Stream::SITESEGATTS, &Stream::POLYATTSEL, &Links::SITESEGATTSET},
  {167, &Stream::CATATTS,     &Stream::CATATTSEL,  &Links::CATATTSET},
  {168, &Stream::CATSITEATTS, &Stream::CATATTSEL,  &Links::CATSITEATTSET},
};
// clang-format on

// 170 to 210: the scale of each attribute of the six kinds, from the global
// named after it, or after its composite attribute (185 to 193).
struct Scale {
  int k;
  const char* attribute;
  QZ_Global<QZ_REALPARAMETER> Links::*global;
};
// clang-format off
constexpr Scale kScales[] = {
  {170, "ZMOM",     &Links::ZMOM_SCALE},
  {171, "SFLOW",    &Links::SFLOW_SCALE},
  {172, "SMOM",     &Links::SMOM_SCALE},
  {173, "TMOM",     &Links::TMOM_SCALE},
  {174, "LCB",      &Links::LCB_SCALE},
  {175, "SCB",      &Links::SCB_SCALE},
  {176, "FRAGFLOW", &Links::FRAGFLOW_SCALE},
  {177, "HTHFLOW",  &Links::HTHFLOW_SCALE},
  {178, "LSFLOW",   &Links::LSFLOW_SCALE},
  {179, "LEFLOW",   &Links::LEFLOW_SCALE},
  {180, "CIS-FLOW", &Links::CIS_FLOW_SCALE},
  {181, "TRANSFLO", &Links::TRANSFLO_SCALE},
  {182, "TDBFLOW",  &Links::TDBFLOW_SCALE},
  {183, "XFLOW",    &Links::XFLOW_SCALE},
  {184, "LSMOM",    &Links::LSMOM_SCALE},
  {185, "SZMOM",    &Links::ZMOM_SCALE},
  {186, "SSFLOW",   &Links::SFLOW_SCALE},
  {187, "SSMOM",    &Links::SMOM_SCALE},
  {188, "STMOM",    &Links::TMOM_SCALE},
  {189, "SLCB",     &Links::LCB_SCALE},
  {190, "SSCB",     &Links::SCB_SCALE},
  {191, "LSSFLOW",  &Links::LSFLOW_SCALE},
  {192, "LSEFLOW",  &Links::LEFLOW_SCALE},
  {193, "LSSMOM",   &Links::LSMOM_SCALE},
  {194, "SATFLOW",  &Links::SATFLOW_SCALE},
  {195, "CPSFLOW",  &Links::CPSFLOW_SCALE},
  {196, "CDSFLOW",  &Links::CDSFLOW_SCALE},
  {197, "CVSFLOW",  &Links::CVSFLOW_SCALE},
  {198, "CISFLOW",  &Links::CISFLOW_SCALE},
  {199, "LSTMOM",   &Links::LSTMOM_SCALE},
  {200, "ASSFLOW",  &Links::ASSFLOW_SCALE},
  {201, "ASEFLOW",  &Links::ASEFLOW_SCALE},
  {202, "ASSMOM",   &Links::ASSMOM_SCALE},
  {203, "ASTMOM",   &Links::ASTMOM_SCALE},
  {204, "DSSFLOW",  &Links::DSSFLOW_SCALE},
  {205, "DSEFLOW",  &Links::DSEFLOW_SCALE},
  {206, "DSSMOM",   &Links::DSSMOM_SCALE},
  {207, "DSTMOM",   &Links::DSTMOM_SCALE},
  {208, "P0FLOW",   &Links::P0FLOW_SCALE},
  {209, "PT0FLOW",  &Links::PT0FLOW_SCALE},
  {210, "CIONFLOW", &Links::CIONFLOW_SCALE},
};
// clang-format on

constexpr bool ScalesNumberedFrom(int first) {
  for (const Scale& row : kScales)
    if (row.k != first++) return false;
  return true;
}
static_assert(std::size(kScales) == 41 && ScalesNumberedFrom(170), "scales 170 to 210");

// --- 211 to 250 and 254 to 347: the attributes ------------------------------------------

// The loop a row runs: none, s over SEGMENTS, i over SITES, or s over
// SEGMENTS outside and i over SITES inside.
enum class Loop { kNone, kSegments, kSites, kSegmentsSites };

// A row's variable for (s, i), null when the array has no such element.
struct Target {
  Loop loop;
  QZ_Variable* (*find)(Stream& s, const char* segment, int site);
};

template <auto Member>
QZ_Variable* Whole(Stream& s, const char*, int) {
  return &(s.*Member);
}
template <auto Array>
QZ_Variable* OfSegment(Stream& s, const char* segment, int) {
  return (s.*Array).FindElement(segment);
}
template <auto Array>
QZ_Variable* OfSite(Stream& s, const char*, int site) {
  return (s.*Array).FindElement(site);
}
template <auto Array>
QZ_Variable* OfSegmentSite(Stream& s, const char* segment, int site) {
  return (s.*Array).FindElement(segment, site);
}

#define QZ_ONE(MEMBER) \
  Target { Loop::kNone, &Whole<&Stream::MEMBER> }
#define QZ_SEG(ARRAY) \
  Target { Loop::kSegments, &OfSegment<&Stream::ARRAY> }
#define QZ_SITE(ARRAY) \
  Target { Loop::kSites, &OfSite<&Stream::ARRAY> }
#define QZ_SEGSITE(ARRAY) \
  Target { Loop::kSegmentsSites, &OfSegmentSite<&Stream::ARRAY> }

// The row's assignment to every variable of its loop, in loop order.
template <class Assign>
void ForEachTarget(Stream& s, const Target& target, Assign assign) {
  switch (target.loop) {
    case Loop::kNone:
      assign(target.find(s, nullptr, 0));
      break;
    case Loop::kSegments:
      for (QZ_StringSetIter seg(s.SEGMENTS.v()); seg.More(); seg.Next())
        assign(target.find(s, seg.v(), 0));
      break;
    case Loop::kSites:
      for (QZ_IntegerSetIter i(s.SITES.v()); i.More(); i.Next())
        assign(target.find(s, nullptr, i.v()));
      break;
    case Loop::kSegmentsSites:
      for (QZ_StringSetIter seg(s.SEGMENTS.v()); seg.More(); seg.Next())
        for (QZ_IntegerSetIter i(s.SITES.v()); i.More(); i.Next())
          assign(target.find(s, seg.v(), i.v()));
      break;
  }
}

// 211 to 247: an integer start value, or an integer lower bound.
enum class Start { kValue, kLower };
struct StartRow {
  int k;
  Target target;
  Start what;
  int value;
};
// clang-format off
constexpr StartRow kStarts[] = {
  {211, QZ_SEG(SFRAC),        Start::kValue, 1},
  {212, QZ_ONE(MWN),          Start::kLower, 0},
  {213, QZ_ONE(MWW),          Start::kLower, 0},
  {214, QZ_ONE(MWZ),          Start::kLower, 0},
  {215, QZ_SEG(LSFRAC),       Start::kValue, 1},
  {216, QZ_SEG(LEFRAC),       Start::kValue, 1},
  {217, QZ_ONE(LMWN),         Start::kLower, 0},
  {218, QZ_ONE(LMWW),         Start::kLower, 0},
  {219, QZ_ONE(LPFRAC),       Start::kValue, 0},
  {220, QZ_SITE(SATFRAC),     Start::kValue, 0},
  {221, QZ_ONE(ATFRAC),       Start::kValue, 0},
  {222, QZ_SEGSITE(ASSFRAC),  Start::kValue, 1},
  {223, QZ_SEGSITE(ASEFRAC),  Start::kValue, 1},
  {224, QZ_SITE(ASMWN),       Start::kLower, 0},
  {225, QZ_SITE(ASMWW),       Start::kLower, 0},
  {226, QZ_SITE(ASPFRAC),     Start::kValue, 0},
  {227, QZ_SEGSITE(DSSFRAC),  Start::kValue, 1},
  {228, QZ_SEGSITE(DSEFRAC),  Start::kValue, 1},
  {229, QZ_SITE(DSMWN),       Start::kLower, 0},
  {230, QZ_SITE(DSMWW),       Start::kLower, 0},
  {231, QZ_SITE(DSPFRAC),     Start::kValue, 0},
  {232, QZ_SEGSITE(LSSFRAC),  Start::kValue, 1},
  {233, QZ_SEGSITE(LSEFRAC),  Start::kValue, 1},
  {234, QZ_SITE(LSMWN),       Start::kLower, 0},
  {235, QZ_SITE(LSMWW),       Start::kLower, 0},
  {236, QZ_SITE(LSPFRAC),     Start::kValue, 0},
  {237, QZ_SEGSITE(SSFRAC),   Start::kValue, 1},
  {238, QZ_SITE(SMWN),        Start::kLower, 0},
  {239, QZ_SITE(SMWW),        Start::kLower, 0},
  {240, QZ_SITE(SMWZ),        Start::kLower, 0},
  {241, QZ_ONE(CPSFRAC),      Start::kValue, 1},
  {242, QZ_ONE(CDSFRAC),      Start::kValue, 0},
  {243, QZ_SITE(CVSFRAC),     Start::kValue, 0},
  {244, QZ_SITE(CISFRAC),     Start::kValue, 0},
  {245, QZ_SITE(P0FLOW),      Start::kValue, 0},
  {246, QZ_SITE(PT0FLOW),     Start::kValue, 0},
  {247, QZ_SITE(CIONFLOW),    Start::kValue, 0},
};
// clang-format on

constexpr bool StartsNumberedFrom(int first) {
  for (const StartRow& row : kStarts)
    if (row.k != first++) return false;
  return true;
}
static_assert(std::size(kStarts) == 37 && StartsNumberedFrom(211), "start values 211 to 247");

// A feed's fixed attribute under its test: always (no set), or the
// attribute `name`, and `also` when given, in the set.
struct Test {
  QZ_STRINGSET Stream::*set;
  const char* name;
  const char* also;
};
constexpr Test kAlways = {nullptr, nullptr, nullptr};

bool Holds(Stream& s, const Test& test) {
  if (test.set == nullptr) return true;
  const QZ_SetValue& set = (s.*test.set).v();
  return SetContainsName(test.name, set) != 0 &&
         (test.also == nullptr || SetContainsName(test.also, set) != 0);
}

struct FixedRow {
  int k;
  Target target;
  Test test;
};

#define QZ_IN(SET, NAME) \
  Test { &Stream::SET, NAME, nullptr }
#define QZ_BOTH_IN(SET, NAME, ALSO) \
  Test { &Stream::SET, NAME, ALSO }

// 260 to 266: a catalyst-only feed, each under its own test.
// clang-format off
constexpr FixedRow kCatalystSpecs[] = {
  {260, QZ_ONE(CPSFRAC),    QZ_IN(CATATTS,     "CPSFLOW")},
  {261, QZ_ONE(CDSFRAC),    QZ_IN(CATATTS,     "CDSFLOW")},
  {262, QZ_SITE(CVSFRAC),   QZ_IN(CATSITEATTS, "CVSFLOW")},
  {263, QZ_SITE(CISFRAC),   QZ_IN(CATSITEATTS, "CISFLOW")},
  {264, QZ_SITE(P0FLOW),    QZ_IN(CATSITEATTS, "P0FLOW")},
  {265, QZ_SITE(PT0FLOW),   QZ_IN(CATSITEATTS, "PT0FLOW")},
  {266, QZ_SITE(CIONFLOW),  QZ_IN(CATSITEATTS, "CIONFLOW")},
};

// 287 to 303: a polymer feed without sites, the composite attributes.
constexpr FixedRow kCompositeSpecs[] = {
  {287, QZ_ONE(DPN),        kAlways},
  {288, QZ_SEG(SFRAC),      kAlways},
  {289, QZ_ONE(DPW),        QZ_IN(ATTS,    "SMOM")},
  {290, QZ_ONE(DPZ),        QZ_IN(ATTS,    "TMOM")},
  {291, QZ_ONE(FLCB),       QZ_IN(ATTS,    "LCB")},
  {292, QZ_ONE(FSCB),       QZ_IN(ATTS,    "SCB")},
  {293, QZ_ONE(FRAGFLOW),   QZ_IN(ATTS,    "FRAGFLOW")},
  {294, QZ_ONE(HTHFRAC),    QZ_IN(ATTS,    "HTHFLOW")},
  {295, QZ_SEG(CIS_FRAC),   QZ_IN(SEGATTS, "CIS-FLOW")},
  {296, QZ_SEG(TRANSFRA),   QZ_IN(SEGATTS, "TRANSFLO")},
  {297, QZ_SEG(TDBFRAC),    QZ_IN(SEGATTS, "TDBFLOW")},
  {298, QZ_SEG(XDENSITY),   QZ_IN(SEGATTS, "XFLOW")},
  {299, QZ_SEG(LEFRAC),     QZ_BOTH_IN(SEGATTS, "LSFLOW", "LEFLOW")},
  {300, QZ_SEG(LSFRAC),     QZ_BOTH_IN(SEGATTS, "LSFLOW", "LEFLOW")},
  {301, QZ_ONE(LPFRAC),     QZ_BOTH_IN(SEGATTS, "LSFLOW", "LEFLOW")},
  {302, QZ_ONE(LDPN),       QZ_BOTH_IN(SEGATTS, "LSFLOW", "LEFLOW")},
  {303, QZ_ONE(LDPW),       QZ_IN(ATTS,    "LSMOM")},
};

// 304 to 333: a polymer feed with sites, the site attributes.
constexpr FixedRow kSiteSpecs[] = {
  {304, QZ_SITE(SDPN),        kAlways},
  {305, QZ_SEGSITE(SSFRAC),   kAlways},
  {306, QZ_SITE(SPFRAC),      kAlways},
  {307, QZ_SITE(SDPW),        QZ_IN(SITEATTS, "SSMOM")},
  {308, QZ_SITE(SDPZ),        QZ_IN(SITEATTS, "STMOM")},
  {309, QZ_SITE(SFLCB),       QZ_IN(SITEATTS, "SLCB")},
  {310, QZ_SITE(SFSCB),       QZ_IN(SITEATTS, "SSCB")},
  {311, QZ_SITE(SATFRAC),     QZ_IN(SITEATTS, "SATFLOW")},
  {312, QZ_SEGSITE(LSSFRAC),  QZ_BOTH_IN(SITESEGATTS, "LSSFLOW", "LSEFLOW")},
  {313, QZ_SEGSITE(LSEFRAC),  QZ_BOTH_IN(SITESEGATTS, "LSSFLOW", "LSEFLOW")},
  {314, QZ_SITE(LSPFRAC),     QZ_BOTH_IN(SITESEGATTS, "LSSFLOW", "LSEFLOW")},
  {315, QZ_SITE(LSDPN),       QZ_BOTH_IN(SITESEGATTS, "LSSFLOW", "LSEFLOW")},
  {316, QZ_SITE(LSDPW),       QZ_IN(SITEATTS, "LSSMOM")},
  {317, QZ_SEGSITE(ASSFRAC),  QZ_BOTH_IN(SITESEGATTS, "ASSFLOW", "ASEFLOW")},
  {318, QZ_SEGSITE(ASEFRAC),  QZ_BOTH_IN(SITESEGATTS, "ASSFLOW", "ASEFLOW")},
  {319, QZ_SITE(ASPFRAC),     QZ_BOTH_IN(SITESEGATTS, "ASSFLOW", "ASEFLOW")},
  {320, QZ_SITE(ASDPN),       QZ_BOTH_IN(SITESEGATTS, "ASSFLOW", "ASEFLOW")},
  {321, QZ_SITE(ASDPW),       QZ_IN(SITEATTS, "ASSMOM")},
  {322, QZ_SEGSITE(DSSFRAC),  QZ_BOTH_IN(SITESEGATTS, "DSSFLOW", "DSEFLOW")},
  {323, QZ_SEGSITE(DSEFRAC),  QZ_BOTH_IN(SITESEGATTS, "DSSFLOW", "DSEFLOW")},
  {324, QZ_SITE(DSPFRAC),     QZ_BOTH_IN(SITESEGATTS, "DSSFLOW", "DSEFLOW")},
  {325, QZ_SITE(DSDPN),       QZ_BOTH_IN(SITESEGATTS, "DSSFLOW", "DSEFLOW")},
  {326, QZ_SITE(DSDPW),       QZ_IN(SITEATTS, "DSSMOM")},
  {327, QZ_ONE(CPSFRAC),      QZ_IN(CATATTS,     "CPSFLOW")},
  {328, QZ_ONE(CDSFRAC),      QZ_IN(CATATTS,     "CDSFLOW")},
  {329, QZ_SITE(CVSFRAC),     QZ_IN(CATSITEATTS, "CVSFLOW")},
  {330, QZ_SITE(CISFRAC),     QZ_IN(CATSITEATTS, "CISFLOW")},
  {331, QZ_SITE(P0FLOW),      QZ_IN(CATSITEATTS, "P0FLOW")},
  {332, QZ_SITE(PT0FLOW),     QZ_IN(CATSITEATTS, "PT0FLOW")},
  {333, QZ_SITE(CIONFLOW),    QZ_IN(CATSITEATTS, "CIONFLOW")},
};
// clang-format on
#undef QZ_BOTH_IN
#undef QZ_IN
#undef QZ_SEGSITE
#undef QZ_SITE
#undef QZ_SEG
#undef QZ_ONE

template <std::size_t N>
constexpr bool FixedNumberedFrom(const FixedRow (&rows)[N], int first) {
  for (const FixedRow& row : rows)
    if (row.k != first++) return false;
  return true;
}
static_assert(std::size(kCatalystSpecs) == 7 && FixedNumberedFrom(kCatalystSpecs, 260),
              "catalyst specifications 260 to 266");
static_assert(std::size(kCompositeSpecs) == 17 && FixedNumberedFrom(kCompositeSpecs, 287),
              "composite specifications 287 to 303");
static_assert(std::size(kSiteSpecs) == 30 && FixedNumberedFrom(kSiteSpecs, 304),
              "site specifications 304 to 333");

// Each row whose test holds fixes every variable of its loop.
template <std::size_t N>
void FixEach(Stream& s, qz::AssignmentRun& run, const FixedRow (&rows)[N]) {
  for (const FixedRow& row : rows) {
    if (!Holds(s, row.test)) continue;
    ForEachTarget(s, row.target, [&](QZ_Variable* v) { run.Assign(row.k, qz::SpecOf(v), kFixed); });
  }
}

// The sets a stream hands its ports, each the stream's set of that name:
// the nine of a polymer stream (267 to 275 for IN_F, 276 to 284 for OUT_P),
// of which a catalyst-only stream hands SITES, CATATTS and CATSITEATTS
// (254 to 256, 257 to 259).
struct PortSet {
  QZ_Set& (*stream)(Stream& s);
  QZ_Set& (*port)(QZ_MATERIALPORTRP& p);
};
template <auto Member>
QZ_Set& SetMember(qz::streams::OwnerOf<Member>& owner) {
  return owner.*Member;
}
#define QZ_PORT_SET(NAME) \
  PortSet { &SetMember<&Stream::NAME>, &SetMember<&QZ_MATERIALPORTRP::NAME> }
// clang-format off
constexpr PortSet kPolymerPortSets[] = {
  QZ_PORT_SET(SEGMENTS),    QZ_PORT_SET(RSET),    QZ_PORT_SET(SITES),
  QZ_PORT_SET(ATTS),        QZ_PORT_SET(SEGATTS), QZ_PORT_SET(SITEATTS),
  QZ_PORT_SET(SITESEGATTS), QZ_PORT_SET(CATATTS), QZ_PORT_SET(CATSITEATTS),
};
constexpr PortSet kCatalystPortSets[] = {
  QZ_PORT_SET(SITES), QZ_PORT_SET(CATATTS), QZ_PORT_SET(CATSITEATTS),
};
// clang-format on
#undef QZ_PORT_SET

// The sets to the inlet, then the same to the outlet, numbered from k.
template <std::size_t N>
void HandPortSets(Stream& s, qz::AssignmentRun& run, int k, const PortSet (&sets)[N]) {
  for (QZ_MATERIALPORTRP* port : {&s.IN_F, &s.OUT_P})
    for (const PortSet& row : sets) run.Assign(k++, row.port(*port), row.stream(s).v());
}

}  // namespace

// 57 to 250, in source order. Every test reads the value current at that
// moment, so a value assigned earlier in the run counts; the user's values
// beat every assignment.
void QZ_POLYMERSTREAM::CoreAssignments(qz::AssignmentRun& run) {
  const QZ_SetValue& components = ComponentList.v();

  // Option defaults and empty subsets.
  run.Assign(57, VALIDPHASES, "Vapor-Liquid");
  run.Assign(58, FLOWBASIS, "Mole");
  run.Assign(59, COMPBASIS, "Mole-Flow");
  run.Assign(60, TOTFLOWSPEC, true);
  run.Assign(61, FEEDSPEC, " ");
  run.Assign(62, PDRIVEN, (*m_globals.GLOBALPDRIVEN).v());
  run.Assign(63, SOLVENT.VALID(), components);
  run.Assign(64, ASSAYBLEND, false);
  {
    const QZ_SetValue empty;
    int k = 65;
    for (QZ_STRINGSET Stream::*subset : kSubsets) run.Assign(k++, this->*subset, empty);
  }
  run.Assign(74, SENSORACTIVE, "No");
  run.Assign(75, FLASHBASIS, (*m_globals.GLOBALFLASHBASIS).v());

  // The ports' start compositions: over each port's list, by the stream's
  // component count.
  StartFractions(run, 76, IN_F.Z, IN_F.ComponentList.v(), components);
  StartFractions(run, 77, OUT_P.Z, OUT_P.ComponentList.v(), components);

  // A feed's subsets.
  if (InletOpen(*this)) {
    if (ASSAYBLEND.v())
      run.Assign(78, FEEDINDEX, FEEDCOMPS.v());
    else
      run.Assign(79, FEEDINDEX, components);
    if (SameText(FLOWBASIS.v(), "StdVol") || qz::streams::IsOneOf(COMPBASIS.v(), kFeedIndex1Bases))
      run.Assign(80, FEEDINDEX1, components);
    for (const PhaseSubsets& row : kPhaseSubsets) {
      if (!SameText(VALIDPHASES.v(), row.phases)) continue;
      int k = row.k;
      for (QZ_STRINGSET Stream::*set : row.sets)
        if (set != nullptr) run.Assign(k++, this->*set, components);
      break;
    }
  }

  // Records and start fractions, all by the stream's component count (none
  // when the stream has no component, whatever FEEDINDEX holds).
  run.Assign(93, F.RECORD(), true);
  run.Assign(94, FM.RECORD(), true);
  StartFractions(run, 95, ZR, FEEDINDEX.v(), components);
  StartFractions(run, 96, ZMR, FEEDINDEX.v(), components);
  StartFractions(run, 97, ZVLSTDR, FEEDINDEX.v(), components);
  StartFractions(run, 98, ZN, components, components);
  StartFractions(run, 99, ZMN, components, components);
  StartFractions(run, 100, ZVLSTDN, FEEDINDEX1.v(), components);
  run.Assign(101, T.RECORD(), true);
  run.Assign(102, P.RECORD(), true);

  // The flash basis of the flash element the index sets chose.
  for (const PhaseArray& row : kPhaseArrays) {
    if (row.flashBasis == nullptr) continue;
    const int m = Selected(*this, row) ? 1 : 0;
    for (int i = 1; i <= m; ++i) run.Assign(row.basis, row.flashBasis(*this, i), FLASHBASIS.v());
  }

  // Specifications.
  qz::streams::SpecifyTotalFlow(*this, run, kTotalFlows);
  if (InletOpen(*this) || SameText(PASSTHROUGH.v(), "Cut")) {
    qz::streams::SpecifyFeedState(*this, run, kFeedSpecs, 135);
    qz::streams::SpecifyComposition(*this, run, kCompositions, 145);
  }
  if (!InletOpen(*this)) ConnectedPressure(*this, run);

  // The sensor's valid phases.
  const int sensors = SameText(SENSORACTIVE.v(), "Yes") ? 1 : 0;
  for (int i = 1; i <= sensors; ++i) {
    QZ_STRMSENSOR* sensor = SSENSOR.FindElement(i);
    run.Assign(150, sensor != nullptr ? &sensor->VALIDPHASES : nullptr, VALIDPHASES.v());
  }

  // Polymer options and the sets of the component list's options.
  const QZ_ComponentListOptionArray& options = ComponentList.OptionArray();
  run.Assign(151, EPS, 1e-10);
  run.Assign(152, POLYMER_IN_STREAM, "No");
  run.Assign(153, CATALYST_IN_STREAM, "No");
  run.Assign(154, DERIVEDATTRIBUTES, (*m_globals.POLYMERSTREAMATTS).v());
  run.Assign(155, POLYMER, options("Polymer").v());
  run.Assign(156, CATALYST, options("Catalyst").v());
  run.Assign(157, SEGMENTS, options("Segments").v());
  for (QZ_StringSetIter seg(SEGMENTS.v()); seg.More(); seg.Next()) run.Assign(158, ASEG, seg.v());
  run.Assign(159, NSITES, ValueAsInteger(options("SITES").v()));
  run.Assign(160, SITES, QZ_IntSetValue(1, NSITES.v()));
  run.Assign(161, POLYATTSEL, options("POLY-ATT").v());
  run.Assign(162, CATATTSEL, options("CATA-ATT").v());

  // The attributes of each kind the user selected, and all selected.
  for (const AttributeKind& row : kAttributeKinds)
    run.Assign(row.k, this->*row.set,
               qz::streams::Meet((this->*row.selection).v(), (*(m_globals.*row.kind)).v()));
  {
    QZ_StrSetValue all(POLYATTSEL.v());
    all += CATATTSEL.v();
    run.Assign(169, ALLATTS, all);
  }

  // The scales of the selected attributes: POLSCALES runs over ALLATTS, so
  // an attribute not selected has no element and no scale.
  for (const Scale& row : kScales)
    run.Assign(row.k, POLSCALES.FindElement(row.attribute), (*(m_globals.*row.global)).v());

  // The attributes' start values and bounds.
  for (const StartRow& row : kStarts) {
    ForEachTarget(*this, row.target, [&](QZ_Variable* v) {
      if (row.what == Start::kLower)
        run.Assign(row.k, qz::LowerOf(v), row.value);
      else
        run.Assign(row.k, v, row.value);
    });
  }
  run.Assign(248, MAX_SITES.SPEC(), kFixed);
  run.Assign(249, MAX_SITES, (*m_globals.GLOBALMAX_SITES).v());
  // 1/NSITES for each site; nothing while NSITES is 0 (SITES then holds
  // members only when the user set it), so never a value that is not finite.
  const int nsites = NSITES.v();
  if (nsites != 0)
    for (QZ_IntegerSetIter i(SITES.v()); i.More(); i.Next())
      run.Assign(250, SPFRAC.FindElement(i.v()), 1.0 / nsites);
}

// 254 to 347, in source order.
void QZ_POLYMERSTREAM::PortAndSiteAssignments(qz::AssignmentRun& run) {
  if (SameText(POLYMER_IN_STREAM.v(), "No")) {
    // A catalyst-only stream.
    if (SameText(CATALYST_IN_STREAM.v(), "Yes") && SITES.v() != QZ_SetValue()) {
      HandPortSets(*this, run, 254, kCatalystPortSets);
      if (InletOpen(*this)) FixEach(*this, run, kCatalystSpecs);
    }
  } else {
    // A polymer stream: its sets to both ports, connected or not.
    HandPortSets(*this, run, 267, kPolymerPortSets);
    if (InletOpen(*this)) {
      if (SameText((*m_globals.DISTRIBUTION).v(), "On")) {
        const QZ_SetValue& points = IN_F.RSET.v();
        for (QZ_IntegerSetIter i(points); i.More(); i.Next())
          run.Assign(285, IN_F.W.FindElement(i.v()), 0);
        for (QZ_IntegerSetIter i(points); i.More(); i.Next())
          run.Assign(286, qz::SpecOf(IN_F.W.FindElement(i.v())), kFixed);
      }
      if (SITES.v() == QZ_SetValue())
        FixEach(*this, run, kCompositeSpecs);
      else
        FixEach(*this, run, kSiteSpecs);
    }
  }

  // The polymer settings of the phase sub-model and the sensor.
  if (!SameText(POLYMER_IN_STREAM.v(), "Yes")) return;
  for (const PhaseArray& row : kPhaseArrays) {
    if (!Selected(*this, row)) continue;
    row.polymerSettings(run, row.polymer, *this);
    break;
  }
  if (SameText(SENSORACTIVE.v(), "Yes")) {
    QZ_STRMSENSOR* sensor = SSENSOR.FindElement(1);
    if (sensor != nullptr) {
      run.Assign(346, sensor->POLYMER_IN_STREAM, "yes");
      run.Assign(347, sensor->SEGMENTS, SEGMENTS.v());
    }
  }
}
