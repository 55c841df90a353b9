// The shapes of the material stream's feed and outlet equations
// (material_stream_forms.h).

#include "streams/material_stream_forms.h"

#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "streams/stream_types.h"

namespace qz::streams {

using namespace qz::expr;
using Loop = QZ_StringSetIter;

using detail::Entry;

bool IsSet(const EquationWalk& eq, QZ_Variable& x) {
  return eq.Read(x.SPEC()) == QZ_SPEC_FIXED || eq.Read(x.ISCONNECTED());
}

// Both flags are read with v() directly, not through the walk's view as IsSet does, and PDRIVEN is
// read only when the global flag is on.
bool ReverseFlow(QZ_MATERIALSTREAM& s) { return (*s.m_globals.GLOBALRFLOW).v() && s.PDRIVEN.v(); }

bool TrueComponents(QZ_MATERIALSTREAM& s) { return SameText(s.TRUECOMPS.v(), "Yes"); }

void NormalisedFractions(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& w,
                         const QZ_BASE_S& v, const YWValue& sum) {
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr total = Sigma(sum, [&](Loop& j) { return Entry(v, eq.Read(j)); });
    // The sum multiplies W instead of dividing V, so a zero sum causes no division. V of 2 and 6
    // gives W of 0.25 and 0.75. V of 0.002 and 0.003 meets the floor and gives 0.2 and 0.3, which
    // no longer add up to 1.
    eq.Equation(n, g, Equals(Entry(w, eq.Read(i)) * Max(total, 0.01), Entry(v, eq.Read(i))));
  }
}

void FractionsFromMass(EquationWalk& eq, int n, int g, QZ_MATERIALSTREAM& s, const YWValue& loop,
                       const QZ_BASE_S& w, const QZ_BASE_S& v, const YWValue& sum) {
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr moles =
        Sigma(sum, [&](Loop& j) { return Entry(v, eq.Read(j)) / At(s.MWC, eq.Read(j)); });
    // Dividing the floor by the largest weight keeps it out of play while the mass entries, none
    // negative, sum to 0.01 or more, because moles is then at least 0.01 / heaviest. This needs
    // the components of sum to be in ComponentList.
    const Expr heaviest =
        MaxList(eq.Read(s.ComponentList), [&](Loop& k) { return At(s.MWC, eq.Read(k)); });
    eq.Equation(n, g,
                Equals(Entry(w, eq.Read(i)) * Max(moles, 0.01 / heaviest) * At(s.MWC, eq.Read(i)),
                       Entry(v, eq.Read(i))));
  }
}

// With no floor, V all zero makes both sides zero for any W, so the fractions are then left
// undetermined.
void FractionsFromStdVol(EquationWalk& eq, int n, int g, QZ_MATERIALSTREAM& s, const YWValue& loop,
                         const QZ_BASE_S& w, const QZ_BASE_S& v, const YWValue& sum) {
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr moles =
        Sigma(sum, [&](Loop& j) { return Entry(v, eq.Read(j)) / At(s.VLSTDC, eq.Read(j)); });
    eq.Equation(
        n, g,
        Equals(Entry(w, eq.Read(i)) * moles * At(s.VLSTDC, eq.Read(i)), Entry(v, eq.Read(i))));
  }
}

// X stands on both sides, so these equations fix only proportions. When Y sums to 1 over the set,
// adding them gives total = total, and the scale must come from another equation.
void FractionsOfFlows(EquationWalk& eq, int n, int g, const YWValue& set, const QZ_BASE_S& x,
                      const QZ_BASE_S& y, Operands order) {
  for (Loop i(set); i.More(); i.Next()) {
    const Expr total = Sigma(set, [&](Loop& j) { return Entry(x, eq.Read(j)); });
    const Expr share = order == Operands::kFractionFirst ? Entry(y, eq.Read(i)) * total
                                                         : total * Entry(y, eq.Read(i));
    eq.Equation(n, g, Equals(Entry(x, eq.Read(i)), share));
  }
}

void FlowsFromTotal(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& xn,
                    const QZ_BASE_S& y, QZ_Variable& total, Operands order) {
  for (Loop i(loop); i.More(); i.Next()) {
    // Both orders are algebraically equal. The flows add up to total only if Y sums to 1 over
    // loop.
    const Expr share = order == Operands::kFractionFirst ? Entry(y, eq.Read(i)) * total
                                                         : total * Entry(y, eq.Read(i));
    eq.Equation(n, g, Equals(Entry(xn, eq.Read(i)), share));
  }
}

void FlowsTakenOver(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& xn,
                    const QZ_BASE_S& u) {
  for (Loop i(loop); i.More(); i.Next())
    eq.Equation(n, g, Equals(Entry(xn, eq.Read(i)), Entry(u, eq.Read(i))));
}

// There is a single instance, so one missing V(j) drops the whole definition of total.
void TotalAsSum(EquationWalk& eq, int n, int g, QZ_Variable& total, const QZ_BASE_S& v,
                const YWValue& sum) {
  eq.Equation(n, g, Equals(total, Sigma(sum, [&](Loop& j) { return Entry(v, eq.Read(j)); })));
}

}  // namespace qz::streams
