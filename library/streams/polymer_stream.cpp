// The polymer stream's bindings, the frame of its assignments and the
// distribution points (rows in polymer_stream.h): its arrays over their
// sets, the simulation's defaults (1 to 48), the choice of its sub-models,
// its sensor and its points (49 to 56, both passes), the order of its
// assignments, and the points 251 to 253 with the set of their values.

#include <climits>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/row_probe.h"
#include "streams/stream_types.h"

using qz::SameText;
using Stream = QZ_POLYMERSTREAM;

// --- what the rows must give ---------------------------------------------------------

namespace {

constexpr auto kRows = QZ_REGISTERED_ROWS(POLYMERSTREAM);
using qz::ArrayKind;
using qz::CountRows;

static_assert(qz::links::POLYMERSTREAM::kCount == 47, "47 links to global parameters");
static_assert((0 QZ_BODY_POLYMERSTREAM(QZ_ROW_COUNT)) == 314, "314 registered members");
static_assert(qz::CountArrays(kRows) == 136, "136 arrays");
static_assert(CountRows(kRows, ArrayKind::kS) == 50 && CountRows(kRows, ArrayKind::kI) == 68 &&
                  CountRows(kRows, ArrayKind::kSI) == 14 && CountRows(kRows, ArrayKind::kIS) == 2 &&
                  CountRows(kRows, ArrayKind::kSS) == 1 && CountRows(kRows, ArrayKind::kSIS) == 1,
              "50 arrays S, 68 I, 14 SI, 2 IS, 1 SS, 1 SIS");
static_assert(qz::CountIndexSets(kRows) == 8 && qz::CountArraysAfterTheirSets(kRows) == 8,
              "8 internal index sets, each registered right before its array");

}  // namespace

// --- the dereference ----------------------------------------------------------------

// The stream exports its dereference beside its assignment. The class
// defines it inline; naming it here makes this unit emit it out of line, in
// every build, under the class's export.
namespace {
[[gnu::used]] constexpr Stream& (Stream::*kDereference)() = &Stream::operator*;
}  // namespace

// --- dimensions ----------------------------------------------------------------------

// The 136 arrays, each over its sets in class order; the stream's component
// set is read afresh for every array bound to it.
void QZ_POLYMERSTREAM::Dimensions() {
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
  (*C).SetDim(FEEDINDEX1);
  (*CM).SetDim(FEEDINDEX1);
  (*Y).SetDim(VCOMPS);
  (*X).SetDim(LCOMPS);
  (*X1).SetDim(L1COMPS);
  (*X2).SetDim(L2COMPS);
  (*MWC).SetDim(components());
  (*VLSTDC).SetDim(components());
  (*Z_DIFF).SetDim(components());
  (*PVAP).SetDim(QZ_PVAP_SET1);
  (*PLIQ).SetDim(QZ_PLIQ_SET1);
  (*PLIQW).SetDim(QZ_PLIQW_SET1);
  (*PFLASH2).SetDim(QZ_PFLASH2_SET1);
  (*PFLASH2W).SetDim(QZ_PFLASH2W_SET1);
  (*PFLASH3).SetDim(QZ_PFLASH3_SET1);
  (*ASSAYS).SetDim(ASSAYNAMES);
  (*BLENDS).SetDim(BLENDNAMES);
  (*SSENSOR).SetDim(QZ_SSENSOR_SET1);
  (*POLSCALES).SetDim(ALLATTS);
  (*POLSCALAR).SetDim(ATTS);
  (*POLSEG).SetDim(SEGMENTS, SEGATTS);
  (*POLSITE).SetDim(SITES, SITEATTS);
  (*POLSITESEG).SetDim(SEGMENTS, SITES, SITESEGATTS);
  (*CATSCALAR).SetDim(CATATTS);
  (*CATSITE).SetDim(SITES, CATSITEATTS);
  (*SFLOW).SetDim(SEGMENTS);
  (*SFLOWC).SetDim(SEGMENTS);
  (*LSFLOW).SetDim(SEGMENTS);
  (*LEFLOW).SetDim(SEGMENTS);
  (*CIS_FLOW).SetDim(SEGMENTS);
  (*CIS_FRAC).SetDim(SEGMENTS);
  (*TRANSFLO).SetDim(SEGMENTS);
  (*TRANSFRA).SetDim(SEGMENTS);
  (*TDBFLOW).SetDim(SEGMENTS);
  (*TDBFRAC).SetDim(SEGMENTS);
  (*VINYLFLO).SetDim(SEGMENTS);
  (*VINYLFRA).SetDim(SEGMENTS);
  (*XFLOW).SetDim(SEGMENTS);
  (*XDENSITY).SetDim(SEGMENTS);
  (*MWSEGS).SetDim(SEGMENTS);
  (*SFRAC).SetDim(SEGMENTS);
  (*LSFRAC).SetDim(SEGMENTS);
  (*LEFRAC).SetDim(SEGMENTS);
  (*SZMOM).SetDim(SITES);
  (*SFMOM).SetDim(SITES);
  (*SSFLOW).SetDim(SEGMENTS, SITES);
  (*SSMOM).SetDim(SITES);
  (*STMOM).SetDim(SITES);
  (*SLCB).SetDim(SITES);
  (*SSCB).SetDim(SITES);
  (*SATFLOW).SetDim(SITES);
  (*SATFRAC).SetDim(SITES);
  (*ASEFLOW).SetDim(SEGMENTS, SITES);
  (*ASSFLOW).SetDim(SEGMENTS, SITES);
  (*ASSMOM).SetDim(SITES);
  (*ASTMOM).SetDim(SITES);
  (*ASSFRAC).SetDim(SEGMENTS, SITES);
  (*ASEFRAC).SetDim(SEGMENTS, SITES);
  (*ASMWSEG).SetDim(SITES);
  (*ASMWN).SetDim(SITES);
  (*ASMWW).SetDim(SITES);
  (*ASDPN).SetDim(SITES);
  (*ASDPW).SetDim(SITES);
  (*ASPDI).SetDim(SITES);
  (*ASZMOM).SetDim(SITES);
  (*ASFMOM).SetDim(SITES);
  (*ASPFRAC).SetDim(SITES);
  (*DSEFLOW).SetDim(SEGMENTS, SITES);
  (*DSSFLOW).SetDim(SEGMENTS, SITES);
  (*DSSMOM).SetDim(SITES);
  (*DSTMOM).SetDim(SITES);
  (*DSSFRAC).SetDim(SEGMENTS, SITES);
  (*DSEFRAC).SetDim(SEGMENTS, SITES);
  (*DSMWSEG).SetDim(SITES);
  (*DSMWN).SetDim(SITES);
  (*DSMWW).SetDim(SITES);
  (*DSDPN).SetDim(SITES);
  (*DSDPW).SetDim(SITES);
  (*DSPDI).SetDim(SITES);
  (*DSZMOM).SetDim(SITES);
  (*DSFMOM).SetDim(SITES);
  (*DSPFRAC).SetDim(SITES);
  (*LSEFLOW).SetDim(SEGMENTS, SITES);
  (*LSSFLOW).SetDim(SEGMENTS, SITES);
  (*LSSMOM).SetDim(SITES);
  (*LSTMOM).SetDim(SITES);
  (*LSSFRAC).SetDim(SEGMENTS, SITES);
  (*LSEFRAC).SetDim(SEGMENTS, SITES);
  (*LSMWSEG).SetDim(SITES);
  (*LSMWN).SetDim(SITES);
  (*LSMWW).SetDim(SITES);
  (*LSDPN).SetDim(SITES);
  (*LSDPW).SetDim(SITES);
  (*LSPDI).SetDim(SITES);
  (*LSZMOM).SetDim(SITES);
  (*LSFMOM).SetDim(SITES);
  (*LSPFRAC).SetDim(SITES);
  (*SMWSEG).SetDim(SITES);
  (*SSFRAC).SetDim(SEGMENTS, SITES);
  (*SMWN).SetDim(SITES);
  (*SMWW).SetDim(SITES);
  (*SMWZ).SetDim(SITES);
  (*SDPN).SetDim(SITES);
  (*SDPW).SetDim(SITES);
  (*SDPZ).SetDim(SITES);
  (*SPDI).SetDim(SITES);
  (*CVSFLOW).SetDim(SITES);
  (*CVSFRAC).SetDim(SITES);
  (*CISFLOW).SetDim(SITES);
  (*CISFRAC).SetDim(SITES);
  (*P0FLOW).SetDim(SITES);
  (*PT0FLOW).SetDim(SITES);
  (*CIONFLOW).SetDim(SITES);
  (*SPFRAC).SetDim(SITES);
  (*SFLCB).SetDim(SITES);
  (*SFSCB).SetDim(SITES);
  (*RARRAY).SetDim(QZ_RARRAY_SET1);
  (*N).SetDim(RSET);
}

// --- the simulation's defaults -------------------------------------------------------

// 1 to 48: one default per link, in the order of the links; GLOBALMAX_SITES
// takes two numbers (its value 22, its specification 23). Set texts in text
// order.
void QZ_POLYMERSTREAM::GlobalDefaults(qz::AssignmentRun& run) {
  const QZ_StrSetValue attributes("FRAGFLOW\"HTHFLOW\"LCB\"LSMOM\"SCB\"SMOM\"TMOM\"ZMOM\"");
  const QZ_StrSetValue catalyst("CDSFLOW\"CPSFLOW\"");
  const QZ_StrSetValue catalystSite("CIONFLOW\"CISFLOW\"CVSFLOW\"P0FLOW\"PT0FLOW\"");
  const QZ_StrSetValue segment("CIS-FLOW\"LEFLOW\"LSFLOW\"SFLOW\"TDBFLOW\"TRANSFLO\"XFLOW\"");
  const QZ_StrSetValue site(
      "ASSMOM\"ASTMOM\"DSSMOM\"DSTMOM\"LSSMOM\"LSTMOM\"SATFLOW\"SLCB\"SSCB\"SSMOM\"STMOM\"SZMOM\"");
  const QZ_StrSetValue siteSegment(
      "ASEFLOW\"ASSFLOW\"DSEFLOW\"DSSFLOW\"LSEFLOW\"LSSFLOW\"SSFLOW\"");
  // clang-format off
  QZ_LINK_DEFAULTS(run, m_globals,
                   (ASEFLOW_SCALE,     1e-9),
                   (ASSFLOW_SCALE,     1e-6),
                   (ASSMOM_SCALE,      0.001),
                   (ASTMOM_SCALE,      1000.0),
                   (ATTSET,            attributes),
                   (CATATTSET,         catalyst),
                   (CATSITEATTSET,     catalystSite),
                   (CDSFLOW_SCALE,     1e-6),
                   (CIONFLOW_SCALE,    1e-9),
                   (CIS_FLOW_SCALE,    0.001),
                   (CISFLOW_SCALE,     1e-6),
                   (CPSFLOW_SCALE,     1e-6),
                   (CVSFLOW_SCALE,     1e-6),
                   (DISTRIBUTION,      "Off"),
                   (DISTTYPE,          "MWD"),
                   (DSEFLOW_SCALE,     1e-9),
                   (DSSFLOW_SCALE,     1e-6),
                   (DSSMOM_SCALE,      0.001),
                   (DSTMOM_SCALE,      1000.0),
                   (FRAGFLOW_SCALE,    1e-6),
                   (GLOBALFLASHBASIS,  "Equation"),
                   (GLOBALMAX_SITES,   qz::Specified(1.0, QZ_SPEC_FREE)),
                   (GLOBALPDRIVEN,     false),
                   (HTHFLOW_SCALE,     0.001),
                   (LCB_SCALE,         0.001),
                   (LEFLOW_SCALE,      1e-6),
                   (LSFLOW_SCALE,      1e-6),
                   (LSMOM_SCALE,       0.001),
                   (LSTMOM_SCALE,      1000.0),
                   (NPTSMWD,           100),
                   (P0FLOW_SCALE,      1e-9),
                   (POLYMERSTREAMATTS, "No"),
                   (PT0FLOW_SCALE,     1e-9),
                   (SATFLOW_SCALE,     0.001),
                   (SCB_SCALE,         0.001),
                   (SEGATTSET,         segment),
                   (SFLOW_SCALE,       0.001),
                   (SITEATTSET,        site),
                   (SITESEGATTSET,     siteSegment),
                   (SMOM_SCALE,        1.0),  // not 0.001 like the other second moments
                   (TDBFLOW_SCALE,     0.001),
                   (TMOM_SCALE,        1000.0),
                   (TRANSFLO_SCALE,    0.001),
                   (UPDATEVERSION,     13.2),
                   (UPPER,             100000),
                   (XFLOW_SCALE,       0.001),
                   (ZMOM_SCALE,        0.001));
  // clang-format on
}

// --- the points of the distribution --------------------------------------------------

namespace {

// NPTSMWD times the flag of DISTRIBUTION "On" and POLYMER_IN_STREAM "Yes"
// (tested in that order): how many points the stream samples, 0 or less
// for none.
int PointCount(Stream& s) {
  const bool sampled =
      SameText((*s.m_globals.DISTRIBUTION).v(), "On") && SameText(s.POLYMER_IN_STREAM.v(), "Yes");
  return (*s.m_globals.NPTSMWD).v() * (sampled ? 1 : 0);
}

// The power of ten of point i, its double operations in this order (a
// change of order changes the last bits): i, times log10(UPPER), divided by
// NPTSMWD, 10 raised to that; the globals
// read anew. Not finite for a negative UPPER (the logarithm is not a
// number); 0 for UPPER 0.
double PointPower(Stream& s, int i) {
  const double exponent = static_cast<double>(i) *
                          std::log10(static_cast<double>((*s.m_globals.UPPER).v())) /
                          static_cast<double>((*s.m_globals.NPTSMWD).v());
  return std::pow(10.0, exponent);
}

}  // namespace

// The distinct values of the points, in the order of the points: {v} of the
// first point assigned, then the union with each later one. A point whose
// power is not finite (which 252 did not assign, and logged), or whose
// element the host has not made, is left out. The one result of every call for every polymer stream
// (built on first use, thread-safe), which the caller copies at once.
QZ_SetValue& QZ_POLYMERSTREAM::UnionFn123816184() {
  static QZ_SetValue result(YWValue::kSet);
  result.Clear(YWValue::kSet);
  const int count = PointCount(*this);
  // The value of point i, or false for a point left out.
  const auto valueOf = [this](int i, int& v) {
    if (!std::isfinite(PointPower(*this, i))) return false;
    const QZ_INTEGERPARAMETER* point = RARRAY.FindElement(i);
    if (point == nullptr) return false;
    v = point->v();
    return true;
  };
  int least = INT_MAX, most = INT_MIN, v = 0;
  for (int i = 1; i <= count; ++i)
    if (valueOf(i, v)) {
      least = v < least ? v : least;
      most = v > most ? v : most;
    }
  if (least > most) return result;
  // The union built at once, each value marked by its offset from the
  // least where the values lie close (one union a point would read the
  // values so far for each); else one union a point.
  const long long span = static_cast<long long>(most) - least + 1;
  if (span <= 4LL * count + 64) {
    bool* seen = new bool[static_cast<std::size_t>(span)]();
    try {
      QZ_IntSetValue values;
      for (int i = 1; i <= count; ++i)
        if (valueOf(i, v) && !seen[v - static_cast<long long>(least)]) {
          seen[v - static_cast<long long>(least)] = true;
          values.Add(v);
        }
      result = values;
    } catch (...) {
      delete[] seen;
      throw;
    }
    delete[] seen;
    return result;
  }
  bool first = true;
  for (int i = 1; i <= count; ++i) {
    if (!valueOf(i, v)) continue;
    if (first) {
      result = QZ_IntSetValue(v, v);
      first = false;
    } else {
      result += QZ_IntSetValue(v, v);
    }
  }
  return result;
}

// 251 to 253: RSET emptied, each point truncated (never rounded) from its
// power, RSET the set of their values. A point whose power is not finite is
// not assigned and the run logs it (the kit's AssignFinite); one whose
// element is missing is skipped, and the host's next pass completes it.
void QZ_POLYMERSTREAM::PointAssignments(qz::AssignmentRun& run) {
  run.Assign(251, RSET, QZ_SetValue());
  const int count = PointCount(*this);
  for (int i = 1; i <= count; ++i)
    run.AssignFinite(252, RARRAY.FindElement(i), PointPower(*this, i), &TruncateToInteger);
  run.Assign(253, RSET, UnionFn123816184());
}

// --- the choice of the sub-models, the sensor and the points --------------------------

namespace {

// One internal index set: {1} when its option reads its text and, for a
// phase sub-model, the inlet is not connected.
enum class Option { kValidPhases, kSensorActive };
struct IndexSetRow {
  int k;
  QZ_INTEGERSET Stream::*set;
  Option option;
  const char* text;
  bool feedOnly;  // the inlet must be unconnected
};

constexpr bool kFeedOnly = true;

// clang-format off
constexpr IndexSetRow kIndexSets[] = {
  {49, &Stream::QZ_PVAP_SET1,     Option::kValidPhases,  "Vapor-Only",             kFeedOnly},
  {50, &Stream::QZ_PLIQ_SET1,     Option::kValidPhases,  "Liquid-Only",            kFeedOnly},
  {51, &Stream::QZ_PLIQW_SET1,    Option::kValidPhases,  "Liquid-FreeWater",       kFeedOnly},
  {52, &Stream::QZ_PFLASH2_SET1,  Option::kValidPhases,  "Vapor-Liquid",           kFeedOnly},
  {53, &Stream::QZ_PFLASH2W_SET1, Option::kValidPhases,  "Vapor-Liquid-FreeWater", kFeedOnly},
  {54, &Stream::QZ_PFLASH3_SET1,  Option::kValidPhases,  "Vapor-Liquid-Liquid",    kFeedOnly},
  {55, &Stream::QZ_SSENSOR_SET1,  Option::kSensorActive, "Yes",                    !kFeedOnly},
};
// clang-format on

constexpr bool IndexSetsNumberedFrom(int first) {
  for (const IndexSetRow& row : kIndexSets)
    if (row.k != first++) return false;
  return true;
}
static_assert(std::size(kIndexSets) == 7 && IndexSetsNumberedFrom(49), "index sets 49 to 55");

bool Holds(Stream& s, const IndexSetRow& row) {
  const char* text = row.option == Option::kValidPhases ? s.VALIDPHASES.v() : s.SENSORACTIVE.v();
  if (!SameText(text, row.text)) return false;
  return !row.feedOnly || IsFalse(s.IN_F.IsConnected.v()) != 0;
}

}  // namespace

// 49 to 56, in each pass: the conditions read afresh, in table order.
void QZ_POLYMERSTREAM::IndexSets(qz::AssignmentRun& run) {
  for (const IndexSetRow& row : kIndexSets) run.IndexSet(row.k, this->*row.set, Holds(*this, row));
  run.IndexSet(56, QZ_RARRAY_SET1, QZ_IntSetValue(1, PointCount(*this)));
}

// --- the assignments -----------------------------------------------------------------

// 57 to 347 in source order, between the two passes of the index sets.
void QZ_POLYMERSTREAM::Assignments(qz::AssignmentRun& run) {
  CoreAssignments(run);
  PointAssignments(run);
  PortAndSiteAssignments(run);
}
