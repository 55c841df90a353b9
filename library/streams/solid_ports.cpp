// The bindings and assignments of the ports that carry solids (rows in
// solid_ports.h).

#include <climits>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "streams/port_assignments.h"
#include "streams/stream_types.h"

using qz::streams::IntervalCount;
using qz::streams::kCausrElements;
using qz::streams::kGenanalElements;
using qz::streams::kProxanalElements;
using qz::streams::kSulfanalElements;
using qz::streams::kUltanalElements;
using qz::streams::StartFractions;
using qz::streams::TemperatureLimits;

// --- the port with solid substreams --------------------------------------------------

void QZ_APPORT::Dimensions() {
  (*T_NC).SetDim(NCSOLID);
  (*FM_NC).SetDim(NCSOLID);
  (*ZM_NC).SetDim(NCSOLID, NCSOLIDS.Components());
  (*VM_NC).SetDim(NCSOLID);
  (*HM_NC).SetDim(NCSOLID);
  (*PSD_NC).SetDim(NCSOLID, QZ_PSD_NC_SET2);
  (*PROXANAL).SetDim(NCSOLID, *m_globals.PROXANALCOMPS, *m_globals.PROXANALATTS);
  (*ULTANAL).SetDim(NCSOLID, *m_globals.ULTANALCOMPS, *m_globals.ULTANALATTS);
  (*SULFANAL).SetDim(NCSOLID, *m_globals.SULFANALCOMPS, *m_globals.SULFANALATTS);
  (*GENANAL).SetDim(NCSOLID, *m_globals.GENANALCOMPS, *m_globals.GENANALATTS);
  (*T_CI).SetDim(CISOLID);
  (*F_CI).SetDim(CISOLID);
  (*Z_CI).SetDim(CISOLID, CISOLIDS.Components());
  (*V_CI).SetDim(CISOLID);
  (*H_CI).SetDim(CISOLID);
  (*PSD_CI).SetDim(CISOLID, QZ_PSD_CI_SET2);
  (*CAUSR1).SetDim(CISOLID, *m_globals.CAUSR1COMPS, *m_globals.CAUSRATTS);
  (*CAUSR2).SetDim(CISOLID, *m_globals.CAUSR2COMPS, *m_globals.CAUSRATTS);
  (*CAUSR3).SetDim(CISOLID, *m_globals.CAUSR3COMPS, *m_globals.CAUSRATTS);
  (*CAUSR4).SetDim(CISOLID, *m_globals.CAUSR4COMPS, *m_globals.CAUSRATTS);
  (*CAUSR5).SetDim(CISOLID, *m_globals.CAUSR5COMPS, *m_globals.CAUSRATTS);
  (*CAUSRA).SetDim(CISOLID, *m_globals.CAUSRACOMPS, *m_globals.CAUSRATTS);
  (*CAUSRB).SetDim(CISOLID, *m_globals.CAUSRBCOMPS, *m_globals.CAUSRATTS);
  (*CAUSRC).SetDim(CISOLID, *m_globals.CAUSRCCOMPS, *m_globals.CAUSRATTS);
  (*CAUSRD).SetDim(CISOLID, *m_globals.CAUSRDCOMPS, *m_globals.CAUSRATTS);
  (*CAUSRE).SetDim(CISOLID, *m_globals.CAUSRECOMPS, *m_globals.CAUSRATTS);
}

// The simulation's attribute element sets and interval counts, in the
// order of the links.
void QZ_APPORT::GlobalDefaults(qz::AssignmentRun& run) {
  // This local feeds the default rows below and so has to exist before the macro runs. Each
  // analysis pairs its ATTS link with its own element set and its COMPS link with sets.none, and
  // both interval counts start at 10.
  const qz::streams::AttributeSets sets;
  // clang-format off
  QZ_LINK_DEFAULTS(run, m_globals,
                   QZ_ATTRIBUTE_LINK_DEFAULTS(sets),
                   (NINTERVALSCI,  10),
                   (NINTERVALSNC,  10),
                   (PROXANALATTS,  sets.proxanal),
                   (PROXANALCOMPS, sets.none),
                   (SULFANALATTS,  sets.sulfanal),
                   (SULFANALCOMPS, sets.none),
                   (ULTANALATTS,   sets.ultanal),
                   (ULTANALCOMPS,  sets.none));
  // clang-format on
}

// The size-distribution index sets: {1, ..., switch x intervals}.
void QZ_APPORT::IndexSets(qz::AssignmentRun& run) {
  // This set is the second dimension that Dimensions gives PSD_NC. With PSDNC at 1 and 10
  // intervals it is {1, ..., 10}; with the switch at 0 the upper end drops to 0, below the lower
  // end.
  run.IndexSet(22, QZ_PSD_NC_SET2,
               QZ_IntSetValue(1, IntervalCount(PSDNC.v(), (*m_globals.NINTERVALSNC).v())));
  // The CI substream has its own switch and its own linked interval count, so PSD_CI can differ in
  // length from PSD_NC.
  run.IndexSet(23, QZ_PSD_CI_SET2,
               QZ_IntSetValue(1, IntervalCount(PSDCI.v(), (*m_globals.NINTERVALSCI).v())));
}

// Bounds and start values of the substreams present. Elements are looked up
// with the checked look-up: an index set the user gave other members than
// the loop walks (the size intervals) leaves those elements out.
void QZ_APPORT::Assignments(qz::AssignmentRun& run) {
  // The temperature bounds come from the material port found here. Without one, all of steps 24 to
  // 31 are skipped, including the start fractions, which do not use the limits.
  qz::links::MATERIALPORT* limits = TemperatureLimits(*this);
  if (limits == nullptr) return;
  // The four NC loops walk this one set. When the substream is absent the set has no members, so
  // none of steps 24 to 27 assigns anything.
  const QZ_SetValue& nc = NCSOLID.v();
  // Each numbered step is finished for the whole set before the next one starts, which is why the
  // upper and lower bounds have separate loops and the steps run in number order.
  for (QZ_IntegerSetIter i(nc); i.More(); i.Next())
    run.Assign(24, qz::UpperOf(T_NC.FindElement(i.v())), (*limits->T_MAX).v());
  for (QZ_IntegerSetIter i(nc); i.More(); i.Next())
    run.Assign(25, qz::LowerOf(T_NC.FindElement(i.v())), (*limits->T_MIN).v());
  for (QZ_IntegerSetIter i(nc); i.More(); i.Next()) {
    // Read inside the loop, so the component list is consulted only when an NC substream is
    // present.
    const QZ_SetValue& solids = NCSOLIDS.v();
    // Equal start fractions that add up to 1: four components get 0.25 each. The division happens
    // only inside this loop, so an empty list never divides by zero.
    for (QZ_StringSetIter c(solids); c.More(); c.Next())
      run.Assign(26, ZM_NC.FindElement(i.v(), c.v()), 1.0 / SetElementCount(solids));
  }
  for (QZ_IntegerSetIter i(nc); i.More(); i.Next()) {
    // Two numbers are needed here: intervals is the divisor, and count, which also takes in the
    // switch, is how far the loop goes. With the switch on and 10 intervals, elements 1 to 10 get
    // 0.1 each; with it off, count is 0 and nothing is assigned or divided.
    const int intervals = (*m_globals.NINTERVALSNC).v();
    const int count = IntervalCount(PSDNC.v(), intervals);
    for (int j = 1; j <= count; ++j) run.Assign(27, PSD_NC.FindElement(i.v(), j), 1.0 / intervals);
  }

  // Steps 28 to 31 repeat the NC pattern for the CI substream, with its own component list, switch
  // and interval count.
  const QZ_SetValue& ci = CISOLID.v();
  for (QZ_IntegerSetIter i(ci); i.More(); i.Next())
    run.Assign(28, qz::UpperOf(T_CI.FindElement(i.v())), (*limits->T_MAX).v());
  for (QZ_IntegerSetIter i(ci); i.More(); i.Next())
    run.Assign(29, qz::LowerOf(T_CI.FindElement(i.v())), (*limits->T_MIN).v());
  for (QZ_IntegerSetIter i(ci); i.More(); i.Next()) {
    // Z_CI holds mole fractions where ZM_NC holds mass fractions, but the equal split is the same:
    // two components get 0.5 each.
    const QZ_SetValue& solids = CISOLIDS.v();
    for (QZ_StringSetIter c(solids); c.More(); c.Next())
      run.Assign(30, Z_CI.FindElement(i.v(), c.v()), 1.0 / SetElementCount(solids));
  }
  for (QZ_IntegerSetIter i(ci); i.More(); i.Next()) {
    // The divisor is the CI interval count, not the NC one: 4 intervals give four elements of
    // 0.25.
    const int intervals = (*m_globals.NINTERVALSCI).v();
    const int count = IntervalCount(PSDCI.v(), intervals);
    for (int j = 1; j <= count; ++j) run.Assign(31, PSD_CI.FindElement(i.v(), j), 1.0 / intervals);
  }
}

// --- the solid substream port ----------------------------------------------------------

void QZ_SOLIDPORT::Dimensions() {
  (*ZM).SetDim(ComponentList.Components());
  (*SIZES).SetDim(INTERVALS1);
  (*PSDZW).SetDim(INTERVALS);
  (*CAUSR1).SetDim(QZ_CAUSR1_SET1, CAUSRELEMENTS);
  (*CAUSR2).SetDim(QZ_CAUSR2_SET1, CAUSRELEMENTS);
  (*CAUSR3).SetDim(QZ_CAUSR3_SET1, CAUSRELEMENTS);
  (*CAUSR4).SetDim(QZ_CAUSR4_SET1, CAUSRELEMENTS);
  (*CAUSR5).SetDim(QZ_CAUSR5_SET1, CAUSRELEMENTS);
  (*CAUSRA).SetDim(QZ_CAUSRA_SET1, CAUSRELEMENTS);
  (*CAUSRB).SetDim(QZ_CAUSRB_SET1, CAUSRELEMENTS);
  (*CAUSRC).SetDim(QZ_CAUSRC_SET1, CAUSRELEMENTS);
  (*CAUSRD).SetDim(QZ_CAUSRD_SET1, CAUSRELEMENTS);
  (*CAUSRE).SetDim(QZ_CAUSRE_SET1, CAUSRELEMENTS);
  (*CACLASS0).SetDim(QZ_CACLASS0_SET1, CAUSRELEMENTS);
  (*PROXANAL).SetDim(QZ_PROXANAL_SET1, QZ_PROXANAL_SET2);
  (*ULTANAL).SetDim(QZ_ULTANAL_SET1, QZ_ULTANAL_SET2);
  (*SULFANAL).SetDim(QZ_SULFANAL_SET1, QZ_SULFANAL_SET2);
  (*GENANAL).SetDim(QZ_GENANAL_SET1, QZ_GENANAL_SET2);
}

namespace {

// The components of the port's list that its option of that name lists, in
// the option's order.
QZ_StrSetValue ComponentsWith(const QZ_COMPONENTLISTNAME& list, const char* option) {
  // The copy starts from the option's value, not from the port's list, because the first operand
  // decides the order of the result.
  QZ_StrSetValue components(list.OptionArray()(option).v());
  // Intersects in place, so a component that the option names but the list lacks drops out: option
  // {C, A, X} with list {A, B, C} leaves {C, A}.
  components *= list.v();
  return components;
}

// The attribute arrays' first index sets and the options that fill them,
// numbered 1 to 11 in this order.
struct AttributeSet {
  // Name under which the component list's option array is asked for the members.
  const char* option;
  // A pointer to member, so that one constant table serves every port; IndexSets applies it to its
  // own object.
  QZ_STRINGSET QZ_SOLIDPORT::*set;
};
// A row's position decides its index set number, so moving a row renumbers the sets after it. The
// order matches the attribute rows of QZ_BODY_SOLIDPORT.
const AttributeSet kAttributeSets[] = {
    {"CAUSR1", &QZ_SOLIDPORT::QZ_CAUSR1_SET1},     {"CAUSR2", &QZ_SOLIDPORT::QZ_CAUSR2_SET1},
    {"CAUSR3", &QZ_SOLIDPORT::QZ_CAUSR3_SET1},     {"CAUSR4", &QZ_SOLIDPORT::QZ_CAUSR4_SET1},
    {"CAUSR5", &QZ_SOLIDPORT::QZ_CAUSR5_SET1},     {"CAUSRA", &QZ_SOLIDPORT::QZ_CAUSRA_SET1},
    {"CAUSRB", &QZ_SOLIDPORT::QZ_CAUSRB_SET1},     {"CAUSRC", &QZ_SOLIDPORT::QZ_CAUSRC_SET1},
    {"CAUSRD", &QZ_SOLIDPORT::QZ_CAUSRD_SET1},     {"CAUSRE", &QZ_SOLIDPORT::QZ_CAUSRE_SET1},
    {"CACLASS0", &QZ_SOLIDPORT::QZ_CACLASS0_SET1},
};
// A twelfth row would take number 12, which IndexSets already gives to the first PROXANAL set.
static_assert(sizeof kAttributeSets / sizeof kAttributeSets[0] == 11, "eleven attribute sets");

}  // namespace

// The attribute and analysis index sets, from the component list's options.
void QZ_SOLIDPORT::IndexSets(qz::AssignmentRun& run) {
  // Counts through the table from 1 to 11; the numbers written out below continue at 12.
  int k = 1;
  for (const AttributeSet& a : kAttributeSets)
    run.IndexSet(k++, this->*a.set, ComponentsWith(ComponentList, a.option));
  // Each analysis has two sets of its own: the components depend on the list's options, while the
  // element names are fixed. The attribute arrays above get only a first set here, because they
  // share CAUSRELEMENTS, which Assignments fills.
  run.IndexSet(12, QZ_PROXANAL_SET1, ComponentsWith(ComponentList, "PROXANAL"));
  run.IndexSet(13, QZ_PROXANAL_SET2, QZ_StrSetValue(kProxanalElements));
  run.IndexSet(14, QZ_ULTANAL_SET1, ComponentsWith(ComponentList, "ULTANAL"));
  run.IndexSet(15, QZ_ULTANAL_SET2, QZ_StrSetValue(kUltanalElements));
  run.IndexSet(16, QZ_SULFANAL_SET1, ComponentsWith(ComponentList, "SULFANAL"));
  run.IndexSet(17, QZ_SULFANAL_SET2, QZ_StrSetValue(kSulfanalElements));
  run.IndexSet(18, QZ_GENANAL_SET1, ComponentsWith(ComponentList, "GENANAL"));
  run.IndexSet(19, QZ_GENANAL_SET2, QZ_StrSetValue(kGenanalElements));
}

// The substream's names and size distribution. Each step reads what the
// steps before it assigned (the PSD name, the interval count, the grid), so
// the order is part of the behaviour.
void QZ_SOLIDPORT::Assignments(qz::AssignmentRun& run) {
  const QZ_ComponentListOptionArray& options = ComponentList.OptionArray();
  // Sets the names the parameter accepts, not the name itself; the name is read below to build an
  // option name.
  run.Assign(20, SUBSTREAMNAME.VALID(), options("SUBSTREAM-NAMES").v());
  StartFractions(run, 21, ZM, ComponentList.v());
  {
    // The substream's name selects the option: a substream called S1 reads S1_PSDNAME.
    const YWValue option = QZ_Concat(SUBSTREAMNAME.v(), "_PSDNAME");
    const YWValue name(ValueAsText(options(option.String()).v()));
    run.Assign(22, PSDNAME, name.String());
  }
  // This zero stands unless the branch below replaces it, so the sets that follow can be built
  // with or without a distribution.
  run.Assign(23, NINTERVALS, 0);
  if (!qz::SameText(PSDNAME.v(), "")) {
    // A distribution called P1 takes its count from the option P1_INTERVALS.
    const YWValue option = QZ_Concat(PSDNAME.v(), "_INTERVALS");
    run.Assign(24, NINTERVALS, ValueAsInteger(options(option.String()).v()));
  }
  // Uses the count just assigned, so it has to follow steps 23 and 24. This set indexes PSDZW, one
  // fraction per interval.
  run.Assign(25, INTERVALS, QZ_IntSetValue(1, NINTERVALS.v()));
  // One grid point more than there are intervals (none more past the
  // largest count).
  const int points = NINTERVALS.v() < INT_MAX ? NINTERVALS.v() + 1 : INT_MAX;
  // Intervals are bounded by points on both sides, so 10 intervals need points 1 to 11, and 0
  // intervals still leave point 1. The cap above avoids adding one to INT_MAX, which would be
  // signed overflow.
  run.Assign(26, INTERVALS1, QZ_IntSetValue(1, points));
  // Taken after step 26, so the three loops below walk the new grid.
  const QZ_SetValue& grid = INTERVALS1.v();
  // The bounds 0 and 10 go on every grid point, whether or not step 29 later gives it a size.
  for (QZ_IntegerSetIter i(grid); i.More(); i.Next())
    run.Assign(27, qz::LowerOf(SIZES.FindElement(i.v())), 0);
  for (QZ_IntegerSetIter i(grid); i.More(); i.Next())
    run.Assign(28, qz::UpperOf(SIZES.FindElement(i.v())), 10);
  if (!qz::SameText(PSDNAME.v(), "")) {
    for (QZ_IntegerSetIter i(grid); i.More(); i.Next()) {
      // The option name is joined in two steps from the distribution's name, a fixed middle part
      // and the point's number: point 3 of P1 reads P1_SIZEOFINTERVAL_3. With 10 intervals, 11
      // such options are read, one per grid point.
      const YWValue index(IntegerText(i.v()));
      const YWValue stem = QZ_Concat(PSDNAME.v(), "_SIZEOFINTERVAL_");
      const YWValue option = QZ_Concat(stem.String(), index.String());
      run.Assign(29, SIZES.FindElement(i.v()), ValueAsReal(options(option.String()).v()));
    }
  }
  // The shared second index set of the CAUSR arrays and CACLASS0. No step above reads it.
  run.Assign(30, CAUSRELEMENTS, QZ_StrSetValue(kCausrElements));
}
