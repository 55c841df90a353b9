// The polymer stream's feed block, statements 102 to 163 in group 79, for
// a stream that is its own feed (polymer_stream_walk.h). In order: the total
// flow on the flow basis and the densities, totals and component flows (102
// to 125), the composition on its basis (126 to 157, one chain of
// alternatives read from a table), the assays' and blends' standard liquid
// volumes, the specified mass vapour fraction and the outlet's slip (158 to
// 163).
//
// Every option, logical, set and loop element is read through the walk's
// view. A missing element outside a sum drops the equation instance in both
// views (At, Of); inside a sum only its term is left out (SigmaPresent):
// the missing-element rule, the material stream's feed block's (material_stream_forms.h).

#include <iterator>

#include "base/helpers.h"
#include "frame/equation_walk.h"
#include "references/reference_kit.h"
#include "streams/material_stream_forms.h"
#include "streams/material_stream_links.h"
#include "streams/polymer_stream_walk.h"
#include "streams/stream_types.h"

using namespace qz::expr;
using qz::streams::BlockFraction;
using qz::streams::IsSet;
using qz::streams::Meet;
using Loop = QZ_StringSetIter;
using Stream = QZ_POLYMERSTREAM;

namespace {

// Every statement's group.
constexpr int kFeed = 79;

bool Reads(const qz::EquationWalk& eq, const QZ_STRINGPARAMETER& option, const char* text) {
  return YWValue::CompareCI(eq.Read(option), text) == 0;
}

// The option's text is one of the set's, a text of double-quote-terminated
// members built afresh at each test.
bool ReadsOneOf(const qz::EquationWalk& eq, const QZ_STRINGPARAMETER& option,
                const char* quoteTerminated) {
  return SetContainsName(eq.Read(option), QZ_StrSetValue(quoteTerminated)) != 0;
}

// The standard-liquid-volume basis in use, by the flow basis or else by the
// composition basis; worked out afresh at each of its three places.
bool StdVolBasis(const qz::EquationWalk& eq, Stream& s) {
  return Reads(eq, s.FLOWBASIS, "StdVol") ||
         ReadsOneOf(eq, s.COMPBASIS, "StdVol-Flow\"StdVol-Frac\"");
}

// The volume basis in use, by the flow basis or a concentration basis.
bool VolumeBasis(const qz::EquationWalk& eq, Stream& s) {
  return Reads(eq, s.FLOWBASIS, "Volume") || ReadsOneOf(eq, s.COMPBASIS, "Mass-Conc\"Mole-Conc\"");
}

// The element of a text-indexed array of variables (the checked look-up).
Expr Entry(const QZ_BASE_S& array, const char* index) {
  return qz::streams::detail::Entry(array, index);
}

// --- 102 to 125: flows, densities, totals --------------------------------------------------

// 102 to 109: on the flow basis (the first of the four texts it reads),
// the specified total X ties the stream's total T through the inlet's AV
// when X is fixed or connected, else directly.
void TotalOnFlowBasis(qz::EquationWalk& eq, Stream& s) {
  struct Pair {
    const char* text;
    int set, free;
    QZ_Variable& specified;
    QZ_Variable& total;
  };
  const Pair pairs[] = {
      {"Mole", 102, 103, s.FR, s.F},
      {"Mass", 104, 105, s.FMR, s.FM},
      {"Volume", 106, 107, s.FVR, s.FV},
      {"StdVol", 108, 109, s.FVLSTDR, s.FVLSTD},
  };
  for (const Pair& p : pairs) {
    if (!Reads(eq, s.FLOWBASIS, p.text)) continue;
    if (IsSet(eq, p.specified))
      eq.Equation(p.set, kFeed, Equals(p.specified * s.IN_F.AV, p.total));
    else
      eq.Equation(p.free, kFeed, Equals(p.specified, p.total));
    return;
  }
}

void FlowsAndDensities(qz::EquationWalk& eq, Stream& s) {
  const QZ_SetValue& cl = eq.Read(s.ComponentList);
  const QZ_SetValue& feed = eq.Read(s.FEEDINDEX);
  const QZ_SetValue& feed1 = eq.Read(s.FEEDINDEX1);
  auto at = [&](auto& array, Loop& c) { return At(array, eq.Read(c)); };

  TotalOnFlowBasis(eq, s);

  // The molar density from the phase densities (the integer constant 1).
  if (Reads(eq, s.VALIDPHASES, "Liquid-FreeWater")) {
    eq.Equation(110, kFeed, Equals(1, s.RHO * (s.LF1 / s.RHOL1 + (1 - s.LF1) / s.RHOL2)));
  } else if (Reads(eq, s.VALIDPHASES, "Vapor-Liquid")) {
    eq.Equation(111, kFeed, Equals(1, s.RHO * (s.VF / s.RHOV + (1 - s.VF) / s.RHOL)));
  } else if (Reads(eq, s.VALIDPHASES, "Vapor-Liquid-FreeWater") ||
             Reads(eq, s.VALIDPHASES, "Vapor-Liquid-Liquid")) {
    eq.Equation(
        112, kFeed,
        Equals(1, s.RHO * (s.VF / s.RHOV + s.LF1 / s.RHOL1 + (1 - s.VF - s.LF1) / s.RHOL2)));
  }

  // The totals (the real constants 1.0 and -1.0).
  eq.Equation(113, kFeed, Equals(1.0, s.IN_F.V * s.RHO));
  eq.Equation(114, kFeed, -1.0 + s.OUT_P.AV);
  eq.Equation(115, kFeed, Equals(s.FM, s.F * s.MW));
  auto volumes = [&] {
    return SigmaPresent(cl, [&](Loop& k) { return at(s.ZN, k) * at(s.VLSTDC, k); });
  };
  if (StdVolBasis(eq, s)) eq.Equation(116, kFeed, Equals(s.FVLSTD, s.F * volumes()));
  if (VolumeBasis(eq, s)) eq.Equation(117, kFeed, Equals(s.FV * s.RHO, s.F));

  // Mass fractions, standard-liquid-volume fractions.
  for (Loop c(cl); c.More(); c.Next())
    eq.Equation(118, kFeed, Equals(at(s.ZMN, c) * s.MW, at(s.ZN, c) * at(s.MWC, c)));
  if (StdVolBasis(eq, s)) {
    const QZ_StrSetValue loop = Meet(feed1, cl);
    for (Loop c(loop); c.More(); c.Next()) {
      const Expr moles = SigmaPresent(cl, [&](Loop& k) { return at(s.ZN, k); });
      eq.Equation(119, kFeed,
                  Equals(at(s.ZVLSTDN, c) * volumes(), moles * at(s.ZN, c) * at(s.VLSTDC, c)));
    }
  }

  // Component mole flows.
  if (Reads(eq, s.COMPBASIS, "Mole-Flow") && IsFalse(eq.Read(s.ASSAYBLEND))) {
    const QZ_StrSetValue loop = Meet(feed, cl);
    for (Loop c(loop); c.More(); c.Next()) {
      const Expr total = SigmaPresent(feed, [&](Loop& k) { return at(s.FCR, k); });
      eq.Equation(120, kFeed, Equals(at(s.FCR, c), total * at(s.ZN, c)));
    }
  } else {
    for (Loop c(cl); c.More(); c.Next())
      eq.Equation(121, kFeed, Equals(at(s.FCN, c), s.F * at(s.ZN, c)));
  }

  // Component mass flows: with specified mass flows the inlet's Z (not ZN),
  // with 1e-05 added to the summed molar flows.
  if (Reads(eq, s.COMPBASIS, "Mass-Flow") && IsFalse(eq.Read(s.ASSAYBLEND))) {
    const QZ_StrSetValue loop = Meet(eq.Read(s.IN_F.ComponentList), feed, cl);
    const QZ_StrSetValue summed = Meet(feed, cl);
    for (Loop c(loop); c.More(); c.Next()) {
      const Expr moles =
          SigmaPresent(summed, [&](Loop& k) { return at(s.FMCR, k) / at(s.MWC, k); });
      eq.Equation(122, kFeed,
                  Equals(at(s.IN_F.Z, c), at(s.FMCR, c) / (at(s.MWC, c) * (1e-05 + moles))));
    }
  } else {
    for (Loop c(cl); c.More(); c.Next())
      eq.Equation(123, kFeed, Equals(at(s.FMCN, c), s.FM * at(s.ZMN, c)));
  }

  // Component standard-liquid-volume flows.
  if (StdVolBasis(eq, s)) {
    if (Reads(eq, s.COMPBASIS, "StdVol-Flow") && IsFalse(eq.Read(s.ASSAYBLEND))) {
      const QZ_StrSetValue loop = Meet(feed, feed1);
      for (Loop c(loop); c.More(); c.Next()) {
        const Expr total = SigmaPresent(feed, [&](Loop& k) { return at(s.FVLSTDCR, k); });
        eq.Equation(124, kFeed, Equals(at(s.FVLSTDCR, c), total * at(s.ZVLSTDN, c)));
      }
    } else {
      for (Loop c(feed1); c.More(); c.Next())
        eq.Equation(125, kFeed, Equals(at(s.FVLSTDCN, c), s.FVLSTD * at(s.ZVLSTDN, c)));
    }
  }
}

// --- 126 to 157: the composition on its basis ----------------------------------------------

// Forms B, B', C and C' in one shape, for c in `loop`:
// W(c) * SIGMA(V(j), j in S) = V(c), or = V(c) * |T| with a total T. B and
// B' sum the raw values over the loop's set; C and C' the specified values
// over FEEDINDEX, for the set's components FEEDINDEX holds.
void Normalised(qz::EquationWalk& eq, int n, const YWValue& loop, const QZ_BASE_S& w,
                const QZ_BASE_S& v, const YWValue& sum, QZ_Variable* total) {
  for (Loop c(loop); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    const Expr whole = SigmaPresent(sum, [&](Loop& j) { return Entry(v, eq.Read(j)); });
    const Expr right = total != nullptr ? Entry(v, i) * Abs(*total) : Entry(v, i);
    eq.Equation(n, kFeed, Equals(Entry(w, i) * whole, right));
  }
}

// Form E, a concentration, for c in FEEDINDEX1 * the stream's components:
// CONC(c) * FV = W(c).
void Concentration(qz::EquationWalk& eq, int n, Stream& s, const QZ_BASE_S& conc,
                   const QZ_BASE_S& w) {
  const QZ_StrSetValue loop = Meet(eq.Read(s.FEEDINDEX1), eq.Read(s.ComponentList));
  for (Loop c(loop); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(n, kFeed, Equals(Entry(conc, i) * s.FV, Entry(w, i)));
  }
}

// One statement of the composition, by its number: the form that number
// takes (gathered, normalised, taken over or summed), with its arrays and
// sets.
void CompositionStatement(qz::EquationWalk& eq, Stream& s, int n) {
  using qz::streams::FlowsTakenOver;
  using qz::streams::GatheredComposition;
  using qz::streams::TotalAsSum;
  const QZ_SetValue& cl = eq.Read(s.ComponentList);
  const QZ_SetValue& feed = eq.Read(s.FEEDINDEX);
  const QZ_SetValue& feed1 = eq.Read(s.FEEDINDEX1);
  // clang-format off
  switch (n) {
    // fractions
    case 126: GatheredComposition(eq, 126, kFeed, s, s.Z, s.ZR, BlockFraction::kMole); break;
    case 127: Normalised(eq, 127, cl, s.ZN, s.Z, cl, nullptr); break;
    case 128: Normalised(eq, 128, Meet(cl, feed), s.ZN, s.ZR, feed, nullptr); break;
    case 129: GatheredComposition(eq, 129, kFeed, s, s.ZM, s.ZMR, BlockFraction::kMass); break;
    case 130: Normalised(eq, 130, cl, s.ZMN, s.ZM, cl, nullptr); break;
    case 131: Normalised(eq, 131, Meet(cl, feed), s.ZMN, s.ZMR, feed, nullptr); break;
    case 132: GatheredComposition(eq, 132, kFeed, s, s.ZVLSTD, s.ZVLSTDR, BlockFraction::kStdVol); break;
    case 133: Normalised(eq, 133, feed1, s.ZVLSTDN, s.ZVLSTD, feed1, nullptr); break;
    case 134: Normalised(eq, 134, Meet(feed1, feed), s.ZVLSTDN, s.ZVLSTDR, feed, nullptr); break;
    // mole flows
    case 135: GatheredComposition(eq, 135, kFeed, s, s.FC, s.FCR, BlockFraction::kMole); break;
    case 136: Normalised(eq, 136, cl, s.FCN, s.FC, cl, &s.F); break;
    case 137: Normalised(eq, 137, Meet(cl, feed), s.FCN, s.FCR, feed, &s.F); break;
    case 138: GatheredComposition(eq, 138, kFeed, s, s.FC, s.FCR, BlockFraction::kMole); break;
    case 139: FlowsTakenOver(eq, 139, kFeed, cl, s.FCN, s.FC); break;
    case 140: FlowsTakenOver(eq, 140, kFeed, Meet(cl, feed), s.FCN, s.FCR); break;
    case 141: TotalAsSum(eq, 141, kFeed, s.F, s.FCN, cl); break;
    // mass flows
    case 142: GatheredComposition(eq, 142, kFeed, s, s.FMC, s.FMCR, BlockFraction::kMass); break;
    case 143: Normalised(eq, 143, cl, s.FMCN, s.FMC, cl, &s.FM); break;
    case 144: Normalised(eq, 144, Meet(cl, feed), s.FMCN, s.FMCR, feed, &s.FM); break;
    case 145: GatheredComposition(eq, 145, kFeed, s, s.FMC, s.FMCR, BlockFraction::kMass); break;
    case 146: FlowsTakenOver(eq, 146, kFeed, cl, s.FMCN, s.FMC); break;
    case 147: FlowsTakenOver(eq, 147, kFeed, Meet(cl, feed), s.FMCN, s.FMCR); break;
    case 148: TotalAsSum(eq, 148, kFeed, s.FM, s.FMCN, cl); break;
    // standard-liquid-volume flows
    case 149: GatheredComposition(eq, 149, kFeed, s, s.FVLSTDC, s.FVLSTDCR, BlockFraction::kStdVol); break;
    case 150: Normalised(eq, 150, feed1, s.FVLSTDCN, s.FVLSTDC, feed1, &s.FVLSTD); break;
    case 151: Normalised(eq, 151, Meet(feed1, feed), s.FVLSTDCN, s.FVLSTDCR, feed, &s.FVLSTD); break;
    case 152: GatheredComposition(eq, 152, kFeed, s, s.FVLSTDC, s.FVLSTDCR, BlockFraction::kStdVol); break;
    case 153: FlowsTakenOver(eq, 153, kFeed, feed1, s.FVLSTDCN, s.FVLSTDC); break;
    case 154: FlowsTakenOver(eq, 154, kFeed, Meet(feed1, feed), s.FVLSTDCN, s.FVLSTDCR); break;
    case 155: TotalAsSum(eq, 155, kFeed, s.FVLSTD, s.FVLSTDCN, feed1); break;
    // concentrations
    case 156: Concentration(eq, 156, s, s.C, s.FCN); break;
    case 157: Concentration(eq, 157, s, s.CM, s.FMCN); break;
    default: break;
  }
  // clang-format on
}

// A test of TOTFLOWSPEC: none on the fraction and concentration bases.
enum class Flag { kAny, kTrue, kFalse };

// One branch of the selection, tested in the table's order:
// the first whose COMPBASIS and TOTFLOWSPEC match applies; it registers the
// statements of one of its two lists by ASSAYBLEND (true: the first), then
// its last statement (0: none). A concentration registers the same either
// way.
struct CompositionBranch {
  const char* basis;
  Flag totflowspec;
  int assays[2];  // 0: none
  int plain;
  int then;
};

constexpr Flag kAny = Flag::kAny;
constexpr Flag kTrue = Flag::kTrue;
constexpr Flag kFalse = Flag::kFalse;

// clang-format off
constexpr CompositionBranch kBranches[] = {
  {"Mole-Frac",   kAny,   {126, 127}, 128, 0},
  {"Mass-Frac",   kAny,   {129, 130}, 131, 0},
  {"StdVol-Frac", kAny,   {132, 133}, 134, 0},
  {"Mole-Flow",   kTrue,  {135, 136}, 137, 0},
  {"Mole-Flow",   kFalse, {138, 139}, 140, 141},
  {"Mass-Flow",   kTrue,  {142, 143}, 144, 0},
  {"Mass-Flow",   kFalse, {145, 146}, 147, 148},
  {"StdVol-Flow", kTrue,  {149, 150}, 151, 0},
  {"StdVol-Flow", kFalse, {152, 153}, 154, 155},
  {"Mole-Conc",   kAny,   {156, 0},   156, 0},
  {"Mass-Conc",   kAny,   {157, 0},   157, 0},
};
// clang-format on

// Statements 126 to 157 each stand in the table, in increasing order (a
// concentration's plain list repeating its one statement).
constexpr bool EachStatementInOrder() {
  int next = 126;
  for (const CompositionBranch& b : kBranches) {
    const bool concentration = b.assays[1] == 0;
    if (b.assays[0] != next++) return false;
    if (concentration) {
      if (b.plain != b.assays[0] || b.then != 0) return false;
      continue;
    }
    if (b.assays[1] != next++ || b.plain != next++) return false;
    if (b.then != 0 && b.then != next++) return false;
  }
  return next == 158;
}
static_assert(std::size(kBranches) == 11 && EachStatementInOrder(),
              "eleven branches, statements 126 to 157 in order");

bool Holds(Flag test, bool value) { return test == Flag::kAny || (test == Flag::kTrue) == value; }

void CompositionOnBasis(qz::EquationWalk& eq, Stream& s) {
  for (const CompositionBranch& b : kBranches) {
    if (!Reads(eq, s.COMPBASIS, b.basis)) continue;
    if (b.totflowspec != Flag::kAny && !Holds(b.totflowspec, eq.Read(s.TOTFLOWSPEC))) continue;
    if (b.assays[1] == 0) {
      CompositionStatement(eq, s, b.plain);
    } else if (eq.Read(s.ASSAYBLEND)) {
      for (int n : b.assays) CompositionStatement(eq, s, n);
    } else {
      CompositionStatement(eq, s, b.plain);
    }
    if (b.then != 0) CompositionStatement(eq, s, b.then);
    return;
  }
}

// --- 158 to 163 ------------------------------------------------------------------------------

// Element c of the array a block's external VLSTDC is bound to; missing
// when the block, the binding or the element is.
template <class Block>
Expr BlockVolume(Block* block, const char* c) {
  if (block == nullptr || !qz::IsBound(block->m_externals.VLSTDC)) return Expr::Missing();
  return At(*block->m_externals.VLSTDC, c);
}

void VolumesFractionAndSlip(qz::EquationWalk& eq, Stream& s) {
  const QZ_SetValue& cl = eq.Read(s.ComponentList);
  // The assays' and blends' component standard liquid volumes.
  if (eq.Read(s.ASSAYBLEND) && StdVolBasis(eq, s)) {
    for (Loop a(eq.Read(s.ASSAYNAMES)); a.More(); a.Next()) {
      QZ_ASSAY* assay = s.ASSAYS.FindElement(eq.Read(a));
      for (Loop c(cl); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        eq.Equation(158, kFeed, Equals(BlockVolume(assay, i), At(s.VLSTDC, i)));
      }
    }
    for (Loop b(eq.Read(s.BLENDNAMES)); b.More(); b.Next()) {
      QZ_BLEND* blend = s.BLENDS.FindElement(eq.Read(b));
      for (Loop c(cl); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        eq.Equation(159, kFeed, Equals(BlockVolume(blend, i), At(s.VLSTDC, i)));
      }
    }
  }
  // The specified mass vapour fraction, where vapour and liquid may coexist.
  if (ReadsOneOf(eq, s.VALIDPHASES,
                 "Vapor-Liquid\"Vapor-Liquid-FreeWater\"Vapor-Liquid-Liquid\"")) {
    const QZ_SetValue& in = eq.Read(s.IN_F.ComponentList);
    const QZ_StrSetValue common = Meet(cl, in);
    const Expr weight = SigmaPresent(common, [&](Loop& j) {
      const char* i = eq.Read(j);
      return At(s.MWC, i) * At(s.IN_F.Z, i);
    });
    const Expr moles = SigmaPresent(in, [&](Loop& j) { return At(s.IN_F.Z, eq.Read(j)); });
    eq.Equation(160, kFeed, Equals(s.VFMR * weight, s.VFR * s.MWV * moles));
  }
  // The outlet's slip: a connected (cut) inlet's when it is matched, else 1.
  if (!IsFalse(eq.Read(s.IN_F.IsConnected))) {
    if (eq.Read(s.IN_F.SLIP.ISMATCHED()))
      eq.Equation(161, kFeed, Equals(s.OUT_P.SLIP, s.IN_F.SLIP));
    else
      eq.Equation(162, kFeed, -1.0 + s.OUT_P.SLIP);
  } else {
    eq.Equation(163, kFeed, -1.0 + s.OUT_P.SLIP);
  }
}

}  // namespace

void qz::streams::PolymerFeedBlock(QZ_POLYMERSTREAM& s, EquationWalk& eq) {
  FlowsAndDensities(eq, s);       // 102-125
  CompositionOnBasis(eq, s);      // 126-157
  VolumesFractionAndSlip(eq, s);  // 158-163
}
