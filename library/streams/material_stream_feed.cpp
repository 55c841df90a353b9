// The material stream's feed block: statements 203 to 307 in group 144, for
// a stream whose flows and composition the user specifies (its inlet open,
// or PASSTHROUGH "Cut"). In order: the true-component feed and the total
// flow on the flow basis (203 to 236), the densities, totals, fraction
// conversions and component flows (237 to 257), the composition on the
// composition basis (258 to 295, one chain of alternatives read from a
// table), and the concentrations, specified fractions and the outlet's slip
// (296 to 307).

#include <iterator>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"
#include "streams/material_stream_forms.h"
#include "streams/stream_types.h"

using namespace qz::expr;
using qz::SameText;
using qz::streams::BlockFraction;
using qz::streams::IsSet;
using qz::streams::Meet;
using qz::streams::Operands;
using qz::streams::ReverseFlow;
using qz::streams::TrueComponents;
using Loop = QZ_StringSetIter;
using Stream = QZ_MATERIALSTREAM;

namespace {

// Every feed equation's group.
constexpr int kFeed = 144;

// S: the standard-liquid-volume basis is in use, by the flow basis or by
// the composition basis; worked out afresh at each of its three places.
bool StdVolBasis(Stream& s) {
  if (SameText(s.FLOWBASIS.v(), "StdVol")) return true;
  return SetContainsName(s.COMPBASIS.v(), QZ_StrSetValue("StdVol-Flow\"StdVol-Frac\"")) != 0;
}

// --- the total flow on the flow basis -------------------------------------------------

// The statements of a specified total on the "Mole" and "StdVol" bases, in
// the order they are tested.
struct SpecifiedTotalStatements {
  int trueBlock, trueInlet, trueOutlet;  // X set, reverse flow, true components
  int block, inlet, outlet;              // X set, reverse flow
  int trueForward, forward;              // X set, no reverse flow
  int trueFree, free;                    // X not set
};

// The specified total X tied to the stream's total T (or, with true
// components, the true total flow F_T to the molar flow F): through the
// inlet's AV, or under reverse flow through a run-time block on the sign of
// X whose other branch takes the outlet's AVREV; when X is not set, the two
// totals equal.
void SpecifiedTotal(qz::EquationWalk& eq, Stream& s, QZ_Variable& x, QZ_Variable& total,
                    const SpecifiedTotalStatements& n) {
  if (!IsSet(eq, x)) {
    if (TrueComponents(s))
      eq.Equation(n.trueFree, kFeed, Equals(s.F_T, s.F));
    else
      eq.Equation(n.free, kFeed, Equals(x, total));
  } else if (ReverseFlow(s) && TrueComponents(s)) {
    eq.If(
        n.trueBlock, Ge(x, 0),
        [&] { eq.Equation(n.trueInlet, kFeed, Equals(s.F_T * s.IN_F.AV, s.F)); },
        [&] { eq.Equation(n.trueOutlet, kFeed, Equals(s.F_T * s.OUT_P.AVREV, s.F)); });
  } else if (ReverseFlow(s) && !TrueComponents(s)) {
    eq.If(
        n.block, Ge(x, 0), [&] { eq.Equation(n.inlet, kFeed, Equals(x * s.IN_F.AV, total)); },
        [&] { eq.Equation(n.outlet, kFeed, Equals(x * s.OUT_P.AVREV, total)); });
  } else if (!ReverseFlow(s) && TrueComponents(s)) {
    eq.Equation(n.trueForward, kFeed, Equals(s.F_T * s.IN_F.AV, s.F));
  } else {
    eq.Equation(n.forward, kFeed, Equals(x * s.IN_F.AV, total));
  }
}

// --- the composition on its basis: one chain of alternatives -------------------------

// A test of a logical option, and of TRUECOMPS.
enum class Flag { kAny, kTrue, kFalse };
enum class Components { kAny, kYes, kNotYes, kNo };

// One step of an alternative of the chain: the statements it registers, in
// order, when its tests hold. An alternative is the run of steps with the
// same COMPBASIS and TOTFLOWSPEC; the first alternative whose two match is
// the one that applies, and then each of its steps whose ASSAYBLEND and
// TRUECOMPS tests hold, in order.
struct CompositionStep {
  const char* basis;  // COMPBASIS
  Flag totflowspec;   // not tested on a fraction basis
  Flag assayblend;
  Components truecomps;  // "Yes", any other text, or "No"
  int statements[2];     // 0: none
};

constexpr Flag kAny = Flag::kAny;
constexpr Flag kTrue = Flag::kTrue;
constexpr Flag kFalse = Flag::kFalse;
constexpr Components kAll = Components::kAny;
constexpr Components kYes = Components::kYes;
constexpr Components kNotYes = Components::kNotYes;
constexpr Components kNo = Components::kNo;

// clang-format off
constexpr CompositionStep kCompositionSteps[] = {
  // fraction bases
  {"Mole-Frac",   kAny,   kTrue,  kAll,    {258, 259}},
  {"Mole-Frac",   kAny,   kFalse, kYes,    {260}},
  {"Mole-Frac",   kAny,   kFalse, kNotYes, {261}},
  {"Mass-Frac",   kAny,   kTrue,  kAll,    {262, 263}},
  {"Mass-Frac",   kAny,   kFalse, kYes,    {264}},
  {"Mass-Frac",   kAny,   kFalse, kNotYes, {265}},
  {"StdVol-Frac", kAny,   kTrue,  kAll,    {266, 267}},
  {"StdVol-Frac", kAny,   kFalse, kYes,    {268}},
  {"StdVol-Frac", kAny,   kFalse, kNotYes, {269}},
  // flow bases
  {"Mole-Flow",   kTrue,  kTrue,  kAll,    {270, 271}},
  {"Mole-Flow",   kTrue,  kFalse, kAll,    {272}},
  {"Mole-Flow",   kFalse, kTrue,  kAll,    {273, 274}},
  {"Mole-Flow",   kFalse, kFalse, kYes,    {275, 276}},
  {"Mole-Flow",   kFalse, kFalse, kNotYes, {277}},
  {"Mole-Flow",   kFalse, kAny,   kNo,     {278}},
  {"Mass-Flow",   kTrue,  kTrue,  kAll,    {279, 280}},
  {"Mass-Flow",   kTrue,  kFalse, kAll,    {281}},
  {"Mass-Flow",   kFalse, kTrue,  kAll,    {282, 283}},
  {"Mass-Flow",   kFalse, kFalse, kYes,    {284, 285}},
  {"Mass-Flow",   kFalse, kFalse, kNotYes, {286}},
  {"Mass-Flow",   kFalse, kAny,   kNo,     {287}},
  {"StdVol-Flow", kTrue,  kTrue,  kAll,    {288, 289}},
  {"StdVol-Flow", kTrue,  kFalse, kNo,     {290}},
  {"StdVol-Flow", kFalse, kTrue,  kAll,    {291, 292}},
  {"StdVol-Flow", kFalse, kFalse, kYes,    {293}},
  {"StdVol-Flow", kFalse, kFalse, kNotYes, {294}},
  {"StdVol-Flow", kFalse, kAny,   kNo,     {295}},
};
// clang-format on

// Statements 258 to 295 each stand in the table once, in increasing order.
constexpr bool EachStatementOnce() {
  int next = 258;
  for (const CompositionStep& step : kCompositionSteps)
    for (int n : step.statements)
      if (n != 0 && n != next++) return false;
  return next == 296;
}
static_assert(std::size(kCompositionSteps) == 27 && EachStatementOnce(),
              "statements 258 to 295, once each, in order");

bool Holds(Flag test, bool value) { return test == Flag::kAny || (test == Flag::kTrue) == value; }

bool Holds(Components test, const char* truecomps) {
  switch (test) {
    case Components::kAny:
      return true;
    case Components::kYes:
      return SameText(truecomps, "Yes");
    case Components::kNotYes:
      return !SameText(truecomps, "Yes");
    case Components::kNo:
      return SameText(truecomps, "No");
  }
  return false;
}

bool SameAlternative(const CompositionStep& a, const CompositionStep& b) {
  return SameText(a.basis, b.basis) && a.totflowspec == b.totflowspec;
}

// One statement of the composition on its basis, by its number: the form of
// its table row with the row's loop set and arrays.
void CompositionStatement(qz::EquationWalk& eq, Stream& s, int n) {
  using namespace qz::streams;
  const QZ_SetValue& cl = s.ComponentList.v();
  const QZ_SetValue& in = s.IN_F.ComponentList.v();
  const QZ_SetValue& feed = s.FEEDINDEX.v();
  const QZ_SetValue& feed1 = s.FEEDINDEX1.v();
  // clang-format off
  switch (n) {
    // fractions
    case 258: GatheredComposition(eq, 258, kFeed, s, s.Z, s.ZR, BlockFraction::kMole); break;
    case 259: NormalisedFractions(eq, 259, kFeed, Meet(in, cl), s.IN_F.Z, s.Z, cl); break;
    case 260: NormalisedFractions(eq, 260, kFeed, Meet(cl, feed), s.ZR_N, s.ZR, feed); break;
    case 261: NormalisedFractions(eq, 261, kFeed, Meet(in, feed), s.IN_F.Z, s.ZR, feed); break;
    case 262: GatheredComposition(eq, 262, kFeed, s, s.ZM, s.ZMR, BlockFraction::kMass); break;
    case 263: FractionsFromMass(eq, 263, kFeed, s, Meet(in, cl), s.IN_F.Z, s.ZM, cl); break;
    case 264: FractionsFromMass(eq, 264, kFeed, s, Meet(cl, feed), s.ZR_N, s.ZMR, Meet(feed, cl)); break;
    case 265: FractionsFromMass(eq, 265, kFeed, s, Meet(in, cl, feed), s.IN_F.Z, s.ZMR, Meet(feed, cl)); break;
    case 266: GatheredComposition(eq, 266, kFeed, s, s.ZVLSTD, s.ZVLSTDR, BlockFraction::kStdVol); break;
    case 267: FractionsFromStdVol(eq, 267, kFeed, s, Meet(in, cl, feed1), s.IN_F.Z, s.ZVLSTD, Meet(feed1, cl)); break;
    case 268: FractionsFromStdVol(eq, 268, kFeed, s, Meet(cl, feed), s.ZR_N, s.ZVLSTDR, Meet(feed, cl)); break;
    case 269: FractionsFromStdVol(eq, 269, kFeed, s, Meet(in, cl, feed), s.IN_F.Z, s.ZVLSTDR, Meet(feed, cl)); break;
    // flows
    case 270: GatheredComposition(eq, 270, kFeed, s, s.FC, s.FCR, BlockFraction::kMole); break;
    case 271: FractionsOfFlows(eq, 271, kFeed, cl, s.FC, s.ZN, Operands::kFractionFirst); break;
    case 272: FlowsFromTotal(eq, 272, kFeed, cl, s.FCN, s.ZN, s.F, Operands::kFractionFirst); break;
    case 273: GatheredComposition(eq, 273, kFeed, s, s.FC, s.FCR, BlockFraction::kMole); break;
    case 274: FlowsTakenOver(eq, 274, kFeed, cl, s.FCN, s.FC); break;
    case 275: TotalAsSum(eq, 275, kFeed, s.FR, s.FCR, feed); break;
    case 276: FlowsFromTotal(eq, 276, kFeed, cl, s.FCN, s.ZN, s.F, Operands::kFractionFirst); break;
    case 277: FlowsTakenOver(eq, 277, kFeed, Meet(cl, feed), s.FCN, s.FCR); break;
    case 278: TotalAsSum(eq, 278, kFeed, s.F, s.FCN, cl); break;
    case 279: GatheredComposition(eq, 279, kFeed, s, s.FMC, s.FMCR, BlockFraction::kMass); break;
    case 280: FractionsOfFlows(eq, 280, kFeed, cl, s.FMC, s.ZMN, Operands::kFractionFirst); break;
    case 281: FlowsFromTotal(eq, 281, kFeed, cl, s.FMCN, s.ZMN, s.FM, Operands::kFractionFirst); break;
    case 282: GatheredComposition(eq, 282, kFeed, s, s.FMC, s.FMCR, BlockFraction::kMass); break;
    case 283: FlowsTakenOver(eq, 283, kFeed, cl, s.FMCN, s.FMC); break;
    case 284: TotalAsSum(eq, 284, kFeed, s.FMR, s.FMCR, feed); break;
    case 285: FlowsFromTotal(eq, 285, kFeed, cl, s.FMCN, s.ZMN, s.FM, Operands::kFractionFirst); break;
    case 286: FlowsTakenOver(eq, 286, kFeed, Meet(cl, feed), s.FMCN, s.FMCR); break;
    case 287: TotalAsSum(eq, 287, kFeed, s.FM, s.FMCN, cl); break;
    case 288: GatheredComposition(eq, 288, kFeed, s, s.FVLSTDC, s.FVLSTDCR, BlockFraction::kStdVol); break;
    case 289: FractionsOfFlows(eq, 289, kFeed, feed1, s.FVLSTDC, s.ZVLSTDN, Operands::kFractionLast); break;
    case 290: FlowsFromTotal(eq, 290, kFeed, feed1, s.FVLSTDCN, s.ZVLSTDN, s.FVLSTD, Operands::kFractionLast); break;
    case 291: GatheredComposition(eq, 291, kFeed, s, s.FVLSTDC, s.FVLSTDCR, BlockFraction::kStdVol); break;
    case 292: FlowsTakenOver(eq, 292, kFeed, feed1, s.FVLSTDCN, s.FVLSTDC); break;
    case 293: TotalAsSum(eq, 293, kFeed, s.FVLSTDR, s.FVLSTDCR, feed); break;
    case 294: FlowsTakenOver(eq, 294, kFeed, Meet(feed1, feed), s.FVLSTDCN, s.FVLSTDCR); break;
    case 295: TotalAsSum(eq, 295, kFeed, s.FVLSTD, s.FVLSTDCN, feed1); break;
    default: break;
  }
  // clang-format on
}

void CompositionOnBasis(qz::EquationWalk& eq, Stream& s) {
  const CompositionStep* chosen = nullptr;
  for (const CompositionStep& step : kCompositionSteps) {
    if (SameText(s.COMPBASIS.v(), step.basis) && Holds(step.totflowspec, s.TOTFLOWSPEC.v())) {
      chosen = &step;
      break;
    }
  }
  if (chosen == nullptr) return;
  for (const CompositionStep* step = chosen;
       step != std::end(kCompositionSteps) && SameAlternative(*step, *chosen); ++step) {
    if (!Holds(step->assayblend, s.ASSAYBLEND.v()) || !Holds(step->truecomps, s.TRUECOMPS.v()))
      continue;
    for (int n : step->statements)
      if (n != 0) CompositionStatement(eq, s, n);
  }
}

}  // namespace

// --- the feed block ------------------------------------------------------------------

void QZ_MATERIALSTREAM::FeedEquations(qz::EquationWalk& eq) {
  // The group-144 body (a mixed substream), then a feed or a cut stream.
  if (SameText(MIXEDSUBSTREAM.v(), "No")) return;
  if (!IsFalse(IN_F.IsConnected.v()) && !SameText(PASSTHROUGH.v(), "Cut")) return;
  Stream& s = *this;
  const QZ_SetValue& cl = ComponentList.v();
  const QZ_SetValue& in = IN_F.ComponentList.v();
  auto at = [](auto& array, Loop& c) { return At(array, c.v()); };

  // The true-component feed.
  if (SameText(TRUECOMPS.v(), "YES")) {
    eq.Equation(203, kFeed,
                Equals(FR, F_T * (1.0 - Sigma(cl, [&](Loop& k) { return at(GEN, k); }))));
    {
      const QZ_StrSetValue loop = Meet(cl, in, cl);
      for (Loop c(loop); c.More(); c.Next())
        eq.Equation(204, kFeed, Equals(FR * at(ZR_N, c), F_T * (at(IN_F.Z, c) - at(GEN, c))));
    }
    // The molar weight of the specified feed; made only when every ZR_N
    // element exists, so the routine sees the whole list (both views alike).
    bool whole = true;
    for (Loop c(cl); c.More(); c.Next()) whole = whole && ZR_N.FindElement(c.v()) != nullptr;
    if (whole)
      eq.Call<QZProc_PMOLWEIGHT>(
          *this, 205, kFeed, 129948208, 0,
          [&](QZ_DynamicProcExtensions& p) {
            p.Argument();
            p.SetDimensionSize(SetElementCount(cl));
            for (Loop c(cl); c.More(); c.Next()) p.Element(ZR_N(c.v()));
            p.Argument(MW_A);
          },
          0, &ComponentList);
  }

  // The total flow on the flow basis.
  if (SameText(FLOWBASIS.v(), "Mole")) {
    // QZ_If54 (206, 207), QZ_If55 (208, 209), 210, 211; FR not set: 212, 213.
    SpecifiedTotal(eq, s, FR, F, {54, 206, 207, 55, 208, 209, 210, 211, 212, 213});
    if (TrueComponents(s) && SameText(COMPBASIS.v(), "Mass-Flow") && !TOTFLOWSPEC.v())
      eq.Equation(214, kFeed, Equals(FMR, FR * MW_A));
    else
      eq.Equation(215, kFeed, Equals(FMR, FR * MW));
    eq.Equation(216, kFeed, Equals(FR, FVR * RHO));
  } else if (SameText(FLOWBASIS.v(), "Mass")) {
    if (IsSet(eq, FMR)) {
      if (ReverseFlow(s)) {
        eq.If(
            62, Ge(FMR, 0), [&] { eq.Equation(217, kFeed, Equals(FMR * IN_F.AV, FM)); },
            [&] { eq.Equation(218, kFeed, Equals(FMR * OUT_P.AVREV, FM)); });
      } else {
        eq.Equation(219, kFeed, Equals(FMR * IN_F.AV, FM));
      }
    } else if (TrueComponents(s)) {
      eq.Equation(220, kFeed, Equals(F_T, F));
    } else {
      eq.Equation(221, kFeed, Equals(FMR, FM));
    }
    if (TrueComponents(s))
      eq.Equation(222, kFeed, Equals(FMR, FR * MW_A));
    else
      eq.Equation(223, kFeed, Equals(FMR, FR * MW));
    eq.Equation(224, kFeed, Equals(FR, FVR * RHO));
  } else if (SameText(FLOWBASIS.v(), "Volume")) {
    // A set FVR under reverse flow gets no equation with FV: kept as the
    // equations are written; the degrees-of-freedom check names what is
    // left without one.
    if (IsSet(eq, FVR) && !ReverseFlow(s)) eq.Equation(225, kFeed, Equals(FVR * IN_F.AV, FV));
    if (!IsSet(eq, FVR)) eq.Equation(226, kFeed, Equals(FVR, FV));
    eq.Equation(227, kFeed, Equals(FMR, FR * MW));
    eq.Equation(228, kFeed, Equals(FR, FVR * RHO));
  } else if (SameText(FLOWBASIS.v(), "StdVol")) {
    // QZ_If72 (229, 230), QZ_If73 (231, 232), 233, 234; FVLSTDR not set: 235, 236.
    SpecifiedTotal(eq, s, FVLSTDR, FVLSTD, {72, 229, 230, 73, 231, 232, 233, 234, 235, 236});
  }

  // The molar density from the phase densities.
  if (SameText(VALIDPHASES.v(), "Liquid-FreeWater")) {
    eq.Equation(237, kFeed, Equals(1, RHO * (LF1 / RHOL1 + (1 - LF1) / RHOL2)));
  } else if (SameText(VALIDPHASES.v(), "Vapor-Liquid")) {
    eq.Equation(238, kFeed, Equals(1, RHO * (VF / RHOV + (1 - VF) / RHOL)));
  } else if (SameText(VALIDPHASES.v(), "Vapor-Liquid-FreeWater") ||
             SameText(VALIDPHASES.v(), "Vapor-Liquid-Liquid")) {
    eq.Equation(239, kFeed, Equals(1, RHO * (VF / RHOV + LF1 / RHOL1 + (1 - VF - LF1) / RHOL2)));
  }
  // The totals.
  eq.Equation(240, kFeed, Equals(1.0, IN_F.V * RHO));
  eq.Equation(241, kFeed, Equals(F, FV * RHO));
  eq.Equation(242, kFeed, Equals(FM, F * MW));
  if (StdVolBasis(s)) {
    if (TrueComponents(s)) {
      eq.Equation(
          243, kFeed,
          Equals(FVLSTDR, FR * Sigma(cl, [&](Loop& k) { return at(ZR_N, k) * at(VLSTDC, k); })));
      if (SameText(COMPBASIS.v(), "StdVol-Flow") && !TOTFLOWSPEC.v() && !PDRIVEN.v())
        eq.Equation(244, kFeed, Equals(F, F_T));
    } else {
      eq.Equation(
          245, kFeed,
          Equals(FVLSTD, F * Sigma(cl, [&](Loop& k) { return at(ZN, k) * at(VLSTDC, k); })));
    }
  }
  // Mass fractions.
  if (TrueComponents(s)) {
    for (Loop c(cl); c.More(); c.Next()) {
      const Expr weight = Sigma(cl, [&](Loop& k) { return at(MWC, k) * at(ZN, k); });
      const Expr moles = Sigma(cl, [&](Loop& k) { return at(ZN, k); });
      eq.Equation(246, kFeed, Equals(at(ZMN, c) * weight, moles * at(ZN, c) * at(MWC, c)));
    }
  } else {
    for (Loop c(cl); c.More(); c.Next())
      eq.Equation(247, kFeed, Equals(at(ZMN, c) * MW, at(ZN, c) * at(MWC, c)));
  }
  // Standard-liquid-volume fractions. The mole fractions given, ZVLSTDN
  // follows from them as the mass fractions do, each component's volume
  // over the mixture's: ZVLSTDN(c) x sum(ZN VLSTDC) = ZN(c) VLSTDC(c), so
  // the fractions sum to 1. Written the other way round, ZN(c) x
  // sum(ZVLSTDN / VLSTDC) x VLSTDC(c) = abs(ZVLSTDN(c)), the equations are
  // homogeneous in ZVLSTDN and leave its scale free (a singular Jacobian
  // on the "StdVol" flow basis); that form stays only where the user fixes
  // every ZVLSTDN, whose values then give the mole fractions.
  if (SameText(TRUECOMPS.v(), "No") && StdVolBasis(s)) {
    const QZ_StrSetValue loop = Meet(cl, FEEDINDEX1.v());
    const QZ_StrSetValue summed = Meet(FEEDINDEX1.v(), cl);
    bool given = true;
    for (Loop c(loop); c.More(); c.Next()) {
      QZ_Variable* v = ZVLSTDN.FindElement(c.v());
      given = given && v != nullptr && IsSet(eq, *v);
    }
    for (Loop c(loop); c.More(); c.Next()) {
      if (given) {
        const Expr volume = Sigma(summed, [&](Loop& k) { return at(ZVLSTDN, k) / at(VLSTDC, k); });
        eq.Equation(248, kFeed, Equals(at(ZN, c) * volume * at(VLSTDC, c), Abs(at(ZVLSTDN, c))));
      } else {
        const Expr volume = Sigma(summed, [&](Loop& k) { return at(ZN, k) * at(VLSTDC, k); });
        eq.Equation(248, kFeed, Equals(at(ZVLSTDN, c) * volume, at(ZN, c) * at(VLSTDC, c)));
      }
    }
  }
  // Component mole flows.
  if (SameText(COMPBASIS.v(), "Mole-Flow") && !ASSAYBLEND.v()) {
    const Expr total = Sigma(FEEDINDEX.v(), [&](Loop& k) { return at(FCR, k); });
    if (TrueComponents(s)) {
      const QZ_StrSetValue loop = Meet(FEEDINDEX.v(), cl);
      for (Loop c(loop); c.More(); c.Next())
        eq.Equation(249, kFeed, Equals(at(FCR, c), total * at(ZR_N, c)));
    } else {
      const QZ_StrSetValue loop = Meet(FEEDINDEX.v(), in);
      for (Loop c(loop); c.More(); c.Next())
        eq.Equation(250, kFeed, Equals(at(FCR, c), total * at(IN_F.Z, c)));
    }
  } else {
    for (Loop c(cl); c.More(); c.Next()) eq.Equation(251, kFeed, Equals(at(FCN, c), F * at(ZN, c)));
  }
  // Component mass flows.
  if (SameText(COMPBASIS.v(), "Mass-Flow") && !ASSAYBLEND.v()) {
    const QZ_StrSetValue summed = Meet(FEEDINDEX.v(), cl);
    const Expr moles = Sigma(summed, [&](Loop& k) { return at(FMCR, k) / at(MWC, k); });
    if (TrueComponents(s)) {
      const QZ_StrSetValue loop = Meet(cl, FEEDINDEX.v());
      for (Loop c(loop); c.More(); c.Next())
        eq.Equation(252, kFeed, Equals(at(ZR_N, c) * moles * at(MWC, c), at(FMCR, c)));
    } else {
      const QZ_StrSetValue loop = Meet(in, FEEDINDEX.v(), cl);
      for (Loop c(loop); c.More(); c.Next())
        eq.Equation(253, kFeed,
                    Equals(at(IN_F.Z, c), at(FMCR, c) / (at(MWC, c) * (0.00001 + moles))));
    }
  } else {
    for (Loop c(cl); c.More(); c.Next())
      eq.Equation(254, kFeed, Equals(at(FMCN, c), FM * at(ZMN, c)));
  }
  // Component standard-liquid-volume flows.
  if (StdVolBasis(s)) {
    if (SameText(COMPBASIS.v(), "StdVol-Flow") && !ASSAYBLEND.v()) {
      const QZ_StrSetValue summed = Meet(FEEDINDEX.v(), cl);
      const Expr volume = Sigma(summed, [&](Loop& k) { return at(FVLSTDCR, k) / at(VLSTDC, k); });
      if (TrueComponents(s)) {
        const QZ_StrSetValue loop = Meet(cl, FEEDINDEX.v());
        for (Loop c(loop); c.More(); c.Next())
          eq.Equation(255, kFeed, Equals(at(ZR_N, c) * volume * at(VLSTDC, c), at(FVLSTDCR, c)));
      } else {
        const QZ_StrSetValue loop = Meet(in, cl, FEEDINDEX.v());
        for (Loop c(loop); c.More(); c.Next())
          eq.Equation(256, kFeed, Equals(at(IN_F.Z, c) * volume * at(VLSTDC, c), at(FVLSTDCR, c)));
      }
    } else if (SameText(TRUECOMPS.v(), "No")) {
      for (Loop c(FEEDINDEX1.v()); c.More(); c.Next())
        eq.Equation(257, kFeed, Equals(at(FVLSTDCN, c), FVLSTD * at(ZVLSTDN, c)));
    }
  }

  // The composition on its basis.
  CompositionOnBasis(eq, s);

  // Concentrations and the specified fractions on their own bases.
  const QZ_StrSetValue specified = Meet(FEEDINDEX.v(), cl);
  if (TrueComponents(s) && SameText(COMPBASIS.v(), "Mole-Conc")) {
    for (Loop i(specified); i.More(); i.Next())
      eq.Equation(296, kFeed, Equals(at(C, i), at(ZR_N, i) * RHO_A));
  } else {
    for (Loop i(specified); i.More(); i.Next())
      eq.Equation(297, kFeed, Equals(at(C, i), at(ZN, i) * RHO));
  }
  if (TrueComponents(s) && SameText(COMPBASIS.v(), "Mass-Conc")) {
    for (Loop i(specified); i.More(); i.Next())
      eq.Equation(298, kFeed, Equals(at(CM, i), at(ZR_N, i) * at(MWC, i) * RHO_A));
  } else {
    for (Loop i(specified); i.More(); i.Next())
      eq.Equation(299, kFeed, Equals(at(CM, i), at(ZMN, i) * RHOM));
  }
  if (!SameText(COMPBASIS.v(), "Mass-Frac")) {
    if (TrueComponents(s)) {
      for (Loop i(specified); i.More(); i.Next()) {
        const Expr weight = Sigma(cl, [&](Loop& j) { return at(MWC, j) * at(ZR_N, j); });
        const Expr moles = Sigma(cl, [&](Loop& j) { return at(ZR_N, j); });
        eq.Equation(300, kFeed, Equals(at(ZMR, i) * weight, moles * at(ZR_N, i) * at(MWC, i)));
      }
    } else {
      for (Loop i(specified); i.More(); i.Next())
        eq.Equation(301, kFeed, Equals(at(ZMR, i), at(ZMN, i)));
    }
  }
  if (!SameText(COMPBASIS.v(), "Mole-Frac")) {
    if (TrueComponents(s)) {
      for (Loop i(specified); i.More(); i.Next())
        eq.Equation(302, kFeed, Equals(at(ZR, i), at(ZR_N, i)));
    } else {
      for (Loop i(specified); i.More(); i.Next())
        eq.Equation(303, kFeed, Equals(at(ZR, i), at(ZN, i)));
    }
  }
  // The specified mass vapour fraction, where vapour and liquid may coexist.
  if (SetContainsName(
          VALIDPHASES.v(),
          QZ_StrSetValue("Vapor-Liquid\"Vapor-Liquid-FreeWater\"Vapor-Liquid-Liquid\""))) {
    const QZ_StrSetValue common = Meet(cl, in);
    const Expr weight = Sigma(common, [&](Loop& j) { return at(MWC, j) * at(IN_F.Z, j); });
    const Expr moles = Sigma(in, [&](Loop& j) { return at(IN_F.Z, j); });
    eq.Equation(304, kFeed, Equals(VFMR * weight, VFR * MWV * moles));
  }
  // The outlet's slip: the inlet's when it is matched, else 1.
  if (!IsFalse(IN_F.IsConnected.v())) {
    if (IN_F.SLIP.ISMATCHED().v())
      eq.Equation(305, kFeed, Equals(OUT_P.SLIP, IN_F.SLIP));
    else
      eq.Equation(306, kFeed, -1.0 + OUT_P.SLIP);
  } else {
    eq.Equation(307, kFeed, -1.0 + OUT_P.SLIP);
  }
}
