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

bool ReverseFlow(QZ_MATERIALSTREAM& s) { return (*s.m_globals.GLOBALRFLOW).v() && s.PDRIVEN.v(); }

bool TrueComponents(QZ_MATERIALSTREAM& s) { return SameText(s.TRUECOMPS.v(), "Yes"); }

void NormalisedFractions(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& w,
                         const QZ_BASE_S& v, const YWValue& sum) {
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr total = Sigma(sum, [&](Loop& j) { return Entry(v, j.v()); });
    eq.Equation(n, g, Equals(Entry(w, i.v()) * Max(total, 0.01), Entry(v, i.v())));
  }
}

void FractionsFromMass(EquationWalk& eq, int n, int g, QZ_MATERIALSTREAM& s, const YWValue& loop,
                       const QZ_BASE_S& w, const QZ_BASE_S& v, const YWValue& sum) {
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr moles = Sigma(sum, [&](Loop& j) { return Entry(v, j.v()) / At(s.MWC, j.v()); });
    const Expr heaviest = MaxList(s.ComponentList.v(), [&](Loop& k) { return At(s.MWC, k.v()); });
    eq.Equation(
        n, g,
        Equals(Entry(w, i.v()) * Max(moles, 0.01 / heaviest) * At(s.MWC, i.v()), Entry(v, i.v())));
  }
}

void FractionsFromStdVol(EquationWalk& eq, int n, int g, QZ_MATERIALSTREAM& s, const YWValue& loop,
                         const QZ_BASE_S& w, const QZ_BASE_S& v, const YWValue& sum) {
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr moles = Sigma(sum, [&](Loop& j) { return Entry(v, j.v()) / At(s.VLSTDC, j.v()); });
    eq.Equation(n, g, Equals(Entry(w, i.v()) * moles * At(s.VLSTDC, i.v()), Entry(v, i.v())));
  }
}

void FractionsOfFlows(EquationWalk& eq, int n, int g, const YWValue& set, const QZ_BASE_S& x,
                      const QZ_BASE_S& y, Operands order) {
  for (Loop i(set); i.More(); i.Next()) {
    const Expr total = Sigma(set, [&](Loop& j) { return Entry(x, j.v()); });
    const Expr share =
        order == Operands::kFractionFirst ? Entry(y, i.v()) * total : total * Entry(y, i.v());
    eq.Equation(n, g, Equals(Entry(x, i.v()), share));
  }
}

void FlowsFromTotal(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& xn,
                    const QZ_BASE_S& y, QZ_Variable& total, Operands order) {
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr share =
        order == Operands::kFractionFirst ? Entry(y, i.v()) * total : total * Entry(y, i.v());
    eq.Equation(n, g, Equals(Entry(xn, i.v()), share));
  }
}

void FlowsTakenOver(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& xn,
                    const QZ_BASE_S& u) {
  for (Loop i(loop); i.More(); i.Next())
    eq.Equation(n, g, Equals(Entry(xn, i.v()), Entry(u, i.v())));
}

void TotalAsSum(EquationWalk& eq, int n, int g, QZ_Variable& total, const QZ_BASE_S& v,
                const YWValue& sum) {
  eq.Equation(n, g, Equals(total, Sigma(sum, [&](Loop& j) { return Entry(v, j.v()); })));
}

}  // namespace qz::streams
