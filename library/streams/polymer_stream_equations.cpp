// The polymer stream's equation walk, statements 1 to 433 in source order,
// one walk for both views: the links to the phase sub-model (1 to 69, one table
// read by the streams' link walker), the pass-through, tear or cut (70 to
// 93, the forms the material stream shares), the stream's state from the
// outlet and the molar weights (94 to 101), the feed block (102 to 163,
// polymer_stream_feed.cpp) or the connected inlet's flows (164 to 175), the
// distribution abscissae (176 to 178), then the attribute layer (group 82,
// polymer_stream_attributes.cpp) and the composite links (group 83,
// polymer_stream_composites.cpp).
//
// Every statement's number and relative group is a constant of its own
// place: a group that registers nothing leaves its host group unused and
// moves no later one. Every option, logical, set and loop element that
// decides what registers is read through the walk's view.

#include <cstddef>
#include <iterator>

#include "base/helpers.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"
#include "streams/material_stream_forms.h"
#include "streams/material_stream_links.h"
#include "streams/pass_through_forms.h"
#include "streams/polymer_stream_walk.h"
#include "streams/stream_types.h"

namespace {

using Stream = QZ_POLYMERSTREAM;
using namespace qz::expr;
using qz::streams::BindArray;
using qz::streams::HoldsEvery;
using qz::streams::IsSet;
using qz::streams::LinkArray;
using qz::streams::LinkRow;
using qz::streams::Meet;
using Loop = QZ_StringSetIter;

// The relative groups of the statements after the links.
constexpr int kPassThroughGroup = 70;
constexpr int kFlowGroup = 71;         // 94
constexpr int kTemperatureGroup = 72;  // 95
constexpr int kPressureGroup = 73;     // 96
constexpr int kCompositionGroup = 74;  // 97
constexpr int kEnthalpyGroup = 75;     // 98
constexpr int kWeightsGroup = 76;      // 99
constexpr int kWeightGroup = 77;       // 100
constexpr int kMassDensityGroup = 78;  // 101
constexpr int kConnectedGroup = 80;    // 164 to 175
constexpr int kPointsGroup = 81;       // 176 to 178

bool Reads(const qz::EquationWalk& eq, const QZ_STRINGPARAMETER& option, const char* text) {
  return YWValue::CompareCI(eq.Read(option), text) == 0;
}

// --- 1 to 69: the links to the phase sub-model -----------------------------------------

template <auto Array>
QZ_GENERICMODEL* ElementOf(QZ_Container& stream, int i) {
  return (static_cast<Stream&>(stream).*Array).FindElement(i);
}

constexpr qz::streams::LinkOption kNoOption = qz::streams::LinkOption::kNone;

// clang-format off
constexpr LinkArray kArrays[] = {
  {&ElementOf<&Stream::PVAP>,     false, "Vapor-Only",             kNoOption, nullptr},  // 0
  {&ElementOf<&Stream::PLIQ>,     false, "Liquid-Only",            kNoOption, nullptr},
  {&ElementOf<&Stream::PLIQW>,    false, "Liquid-FreeWater",       kNoOption, nullptr},
  {&ElementOf<&Stream::PFLASH2>,  false, "Vapor-Liquid",           kNoOption, nullptr},
  {&ElementOf<&Stream::PFLASH2W>, false, "Vapor-Liquid-FreeWater", kNoOption, nullptr},
  {&ElementOf<&Stream::PFLASH3>,  false, "Vapor-Liquid-Liquid",    kNoOption, nullptr},  // 5
};

constexpr qz::streams::LinkSide S = qz::streams::LinkSide::kStream;
constexpr qz::streams::LinkSide I = qz::streams::LinkSide::kInlet;
constexpr qz::streams::LinkSet no = qz::streams::LinkSet::kNone;
constexpr qz::streams::LinkSet in = qz::streams::LinkSet::kInletList;
constexpr qz::streams::LinkSet own = qz::streams::LinkSet::kStreamList;
constexpr qz::streams::LinkSet V = qz::streams::LinkSet::kVComps;
constexpr qz::streams::LinkSet L = qz::streams::LinkSet::kLComps;
constexpr qz::streams::LinkSet L1 = qz::streams::LinkSet::kL1Comps;
constexpr qz::streams::LinkSet L2 = qz::streams::LinkSet::kL2Comps;

// Statements 1 to 69 in order, each numbered (and grouped) by its place:
// array, the element's member = the stream side's operand, the set the
// element's component list is multiplied by (one row per linked element, in
// the order the stream registers them).
constexpr LinkRow kRows[] = {
  // PVAP, "Vapor-Only"
  {0, "T",     S, "T",     no},
  {0, "P",     S, "P",     no},
  {0, "Y",     S, "ZN",    own},
  {0, "H",     S, "H",     no},
  {0, "RHO",   S, "RHO",   no},
  // PLIQ, "Liquid-Only"
  {1, "T",     S, "T",     no},
  {1, "P",     S, "P",     no},
  {1, "X",     S, "ZN",    own},
  {1, "H",     S, "H",     no},
  {1, "RHO",   S, "RHO",   no},
  // PLIQW, "Liquid-FreeWater"
  {2, "T",     S, "T",     no},
  {2, "P",     S, "P",     no},
  {2, "Z",     I, "Z",     in},
  {2, "X1",    S, "X1",    L1},
  {2, "X2",    S, "X2",    L2},
  {2, "LF1",   S, "LF1",   no},
  {2, "LF2",   S, "LF2",   no},
  {2, "H",     I, "H",     no},
  {2, "RHOL1", S, "RHOL1", no},
  {2, "RHOL2", S, "RHOL2", no},
  {2, "MWL1",  S, "MWL1",  no},
  {2, "MWL2",  S, "MWL2",  no},
  // PFLASH2, "Vapor-Liquid"
  {3, "T",     S, "T",     no},
  {3, "P",     S, "P",     no},
  {3, "Z",     S, "ZN",    own},
  {3, "X",     S, "X",     L},
  {3, "Y",     S, "Y",     V},
  {3, "VF",    S, "VF",    no},
  {3, "VFR",   S, "VFR",   no},
  {3, "LF",    S, "LF",    no},
  {3, "H",     S, "H",     no},
  {3, "RHOV",  S, "RHOV",  no},
  {3, "RHOL",  S, "RHOL",  no},
  {3, "MWV",   S, "MWV",   no},
  {3, "MWL",   S, "MWL",   no},
  // PFLASH2W, "Vapor-Liquid-FreeWater"
  {4, "T",     S, "T",     no},
  {4, "P",     S, "P",     no},
  {4, "Z",     I, "Z",     in},
  {4, "X1",    S, "X1",    L1},
  {4, "X2",    S, "X2",    L2},
  {4, "Y",     S, "Y",     V},
  {4, "VF",    S, "VF",    no},
  {4, "VFR",   S, "VFR",   no},
  {4, "LF1",   S, "LF1",   no},
  {4, "LF2",   S, "LF2",   no},
  {4, "H",     I, "H",     no},
  {4, "RHOV",  S, "RHOV",  no},
  {4, "RHOL1", S, "RHOL1", no},
  {4, "RHOL2", S, "RHOL2", no},
  {4, "MWV",   S, "MWV",   no},
  {4, "MWL1",  S, "MWL1",  no},
  {4, "MWL2",  S, "MWL2",  no},
  // PFLASH3, "Vapor-Liquid-Liquid"
  {5, "T",     S, "T",     no},
  {5, "P",     S, "P",     no},
  {5, "Z",     S, "ZN",    own},
  {5, "X1",    S, "X1",    L1},
  {5, "X2",    S, "X2",    L2},
  {5, "Y",     S, "Y",     V},
  {5, "VF",    S, "VF",    no},
  {5, "VFR",   S, "VFR",   no},
  {5, "LF1",   S, "LF1",   no},
  {5, "LF2",   S, "LF2",   no},
  {5, "H",     S, "H",     no},
  {5, "RHOV",  S, "RHOV",  no},
  {5, "RHOL1", S, "RHOL1", no},
  {5, "RHOL2", S, "RHOL2", no},
  {5, "MWV",   S, "MWV",   no},
  {5, "MWL1",  S, "MWL1",  no},
  {5, "MWL2",  S, "MWL2",  no},
};
// clang-format on

constexpr int kArrayRows[] = {5, 5, 12, 13, 17, 17};

// One run per array (LinkRowsInRuns), every array forward and without an
// option.
constexpr bool WellFormed() {
  for (const LinkArray& a : kArrays)
    if (a.reverse || a.option != kNoOption) return false;
  return LinkRowsInRuns(kRows, kArrayRows);
}
static_assert(std::size(kArrays) == 6 && std::size(kArrayRows) == 6, "6 sub-model arrays");
static_assert(std::size(kRows) == 69, "69 links");
static_assert(WellFormed(), "links 1 to 69 as 5, 5, 12, 13, 17, 17 rows per array");

void Links(Stream& s, qz::EquationWalk& eq) {
  // No EFLASH, TRUECOMPS, MIXEDSUBSTREAM or reverse flow: each array's test
  // is its phase text, then the inlet open.
  const qz::streams::LinkStream stream{
      s,       s.IN_F,    s.OUT_P,         s.VALIDPHASES, nullptr,  nullptr,   nullptr,
      nullptr, s.PDRIVEN, s.ComponentList, s.VCOMPS,      s.LCOMPS, s.L1COMPS, s.L2COMPS};
  qz::streams::WalkLinks(stream, kArrays, kRows, static_cast<int>(std::size(kRows)), eq);
}

// --- 70 to 93: the outlet from the inlet -------------------------------------------------

bool TearsForward(Stream& s, const qz::EquationWalk& eq) {
  return Reads(eq, s.PASSTHROUGH, "Tear_ForwardP");
}

// 70-76 "Normal", 77-84 the tear, 85-93 "Cut" (pass_through_forms.h).
constexpr qz::streams::PassThroughRow<Stream> kPassThrough = {
    70,
    77,
    85,
    kPassThroughGroup,
    {129860720, 129859056, 129859248, 129861808, 129861936, 129862256, 129862640, 129861680},
    &TearsForward};

// "Normal"; else either tear; else, whatever the text, the cut.
void PassThrough(Stream& s, qz::EquationWalk& eq) {
  if (Reads(eq, s.PASSTHROUGH, "Normal"))
    qz::streams::Normal(s, eq, kPassThrough);
  else if (Reads(eq, s.PASSTHROUGH, "Tear_ForwardP") || Reads(eq, s.PASSTHROUGH, "Tear_ReverseP"))
    qz::streams::Tear(s, eq, kPassThrough);
  else
    qz::streams::Cut(s, eq, kPassThrough);
}

// --- 94 to 101: the state from the outlet, the molar weights, the mass density -----------

void StateFromOutlet(Stream& s, qz::EquationWalk& eq) {
  const QZ_SetValue& components = eq.Read(s.ComponentList);
  eq.Equation(94, kFlowGroup, Equals(s.F, s.OUT_P.F));
  eq.Equation(95, kTemperatureGroup, Equals(s.T, s.OUT_P.T));
  eq.Equation(96, kPressureGroup, Equals(s.P, s.OUT_P.P));
  {
    const QZ_StrSetValue both = Meet(components, eq.Read(s.OUT_P.ComponentList));
    for (Loop c(both); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      eq.Equation(97, kCompositionGroup, Equals(At(s.ZN, i), At(s.OUT_P.Z, i)));
    }
  }
  eq.Equation(98, kEnthalpyGroup, Equals(s.H, s.OUT_P.H));
  // The routines see the whole list or the call is not made (both views).
  if (HoldsEvery(eq, s.MWC, components))
    eq.Call<QZProc_PMOLWEIGHTS>(
        s, 99, kWeightsGroup, 129862320, 1,
        [&](QZ_DynamicProcExtensions& p) { BindArray(p, s.MWC, components); }, 0, &s.ComponentList);
  if (HoldsEvery(eq, s.ZN, components))
    eq.Call<QZProc_PMOLWEIGHT>(
        s, 100, kWeightGroup, 129862384, 0,
        [&](QZ_DynamicProcExtensions& p) {
          BindArray(p, s.ZN, components);
          p.Argument(s.MW);
        },
        0, &s.ComponentList);
  eq.Equation(101, kMassDensityGroup, Equals(s.RHOM, s.RHO * s.MW));
}

// --- 164 to 175: the connected inlet's flows ---------------------------------------------

void ConnectedInlet(Stream& s, qz::EquationWalk& eq) {
  constexpr int g = kConnectedGroup;
  const QZ_SetValue& cl = eq.Read(s.ComponentList);
  for (Loop c(cl); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(164, g, Equals(At(s.FCN, i), s.F * At(s.ZN, i)));
  }
  for (Loop c(cl); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    const Expr weight = SigmaPresent(cl, [&](Loop& k) {
      const char* j = eq.Read(k);
      return At(s.ZN, j) * At(s.MWC, j);
    });
    eq.Equation(165, g, Equals(At(s.ZMN, i) * weight, At(s.ZN, i) * At(s.MWC, i)));
  }
  for (Loop c(cl); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(166, g, Equals(At(s.FMCN, i), At(s.FCN, i) * At(s.MWC, i)));
  }
  eq.Equation(167, g,
              Equals(s.FM, SigmaPresent(cl, [&](Loop& k) { return At(s.FMCN, eq.Read(k)); })));
  eq.Equation(168, g, Equals(s.F, s.FV * s.RHO));
  eq.Equation(169, g, Equals(1.0, s.IN_F.V * s.RHO));
  if (IsSet(eq, s.FR))
    eq.Equation(170, g, Equals(s.F, s.FR * s.IN_F.AV));
  else
    eq.Equation(171, g, Equals(s.F, s.FR));
  if (IsSet(eq, s.FMR))
    eq.Equation(172, g, Equals(s.FM, s.FMR * s.IN_F.AV));
  else
    eq.Equation(173, g, Equals(s.FM, s.FMR));
  if (eq.Read(s.IN_F.SLIP.ISMATCHED()))
    eq.Equation(174, g, Equals(s.OUT_P.SLIP, s.IN_F.SLIP));
  else
    eq.Equation(175, g, -1.0 + s.OUT_P.SLIP);
}

// --- 176 to 178: the distribution abscissae ----------------------------------------------

// i / (1e-05 + N(i) * POLSCALES(scale)): a missing N(i) or scale element
// drops the instance (the degrees-of-freedom report then names N(i)).
Expr PerPoint(Stream& s, const QZ_IntegerSetIter& i, const char* scale) {
  return Index(i) / (1e-05 + At(s.N, i.v()) * At(s.POLSCALES, scale));
}

// One equation per point i of RSET: N(i) = i for a chain-length
// distribution ("CLD", read for every point); otherwise the inlet's total
// segment flow (per segment, or per segment and site with sites, sites
// inner) gives N(i) as a molecular weight. A missing port element leaves
// its term out of the sum.
void DistributionPoints(Stream& s, qz::EquationWalk& eq) {
  constexpr int g = kPointsGroup;
  for (QZ_IntegerSetIter i(eq.Read(s.RSET)); i.More(); i.Next()) {
    if (Reads(eq, *s.m_globals.DISTTYPE, "CLD")) {
      eq.Equation(176, g, Equals(At(s.N, i.v()), Index(i)));
      continue;
    }
    const YWValue& segments = eq.Read(s.SEGMENTS);
    const YWValue& sites = eq.Read(s.SITES);
    if (sites == QZ_SetValue(YWValue::kSet)) {
      const Expr flow = SigmaPresent(
          segments, [&](Loop& seg) { return At(s.IN_F.POLSEG, eq.Read(seg), "SFLOW"); });
      eq.Equation(177, g, Equals(flow, PerPoint(s, i, "SFLOW")));
    } else {
      ListBuilder flow(OpSigma);
      for (Loop seg(segments); seg.More(); seg.Next())
        for (QZ_IntegerSetIter k(sites); k.More(); k.Next()) {
          const Expr term = At(s.IN_F.POLSITESEG, eq.Read(seg), k.v(), "SSFLOW");
          if (!term.missing()) flow.Add(term);
        }
      eq.Equation(178, g, Equals(flow.Done(), PerPoint(s, i, "SSFLOW")));
    }
  }
}

}  // namespace

void QZ_POLYMERSTREAM::Equations(qz::EquationWalk& eq) {
  Links(*this, eq);            // 1-69, groups 1-69
  PassThrough(*this, eq);      // 70-93, group 70
  StateFromOutlet(*this, eq);  // 94-101, groups 71-78
  // The stream is its own feed (inlet open, or cut): group 79; else the
  // connected inlet's flows: group 80.
  if (IsFalse(eq.Read(IN_F.IsConnected)) || Reads(eq, PASSTHROUGH, "Cut"))
    qz::streams::PolymerFeedBlock(*this, eq);  // 102-163, polymer_stream_feed.cpp
  else
    ConnectedInlet(*this, eq);    // 164-175
  DistributionPoints(*this, eq);  // 176-178, group 81
  // Groups 82 and 83.
  AttributeEquations(eq);
  CompositeLinkEquations(eq);
}
