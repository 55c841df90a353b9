// The shapes of the material stream's feed and outlet equations
// (material_stream_forms.h).

#include "streams/material_stream_forms.h"

#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "streams/stream_types.h"

namespace qz::streams {

using namespace qz::expr;
using Loop = QZ_StringSetIter;

namespace {

// The element of a text-indexed array of variables, through the checked
// look-up.
Expr Entry(const QZ_BASE_S& array, const char* index) {
  return Of(static_cast<QZ_VarParam*>(array.Find(index)));
}

// The composition of an assay or blend on the chosen basis.
template <class Block>
Expr FractionOf(const Block* block, BlockFraction y, const char* component) {
  if (block == nullptr) return Expr::Missing();
  switch (y) {
    case BlockFraction::kMole:
      return At(block->ZN, component);
    case BlockFraction::kMass:
      return At(block->ZMN, component);
    case BlockFraction::kStdVol:
      return At(block->ZVLSTDN, component);
  }
  return Expr::Missing();
}

}  // namespace

bool IsSet(QZ_Variable& x) { return x.SPEC().v() == QZ_SPEC_FIXED || x.ISCONNECTED().v(); }

bool ReverseFlow(QZ_MATERIALSTREAM& s) { return (*s.m_globals.GLOBALRFLOW).v() && s.PDRIVEN.v(); }

bool TrueComponents(QZ_MATERIALSTREAM& s) { return SameText(s.TRUECOMPS.v(), "Yes"); }

void GatheredComposition(EquationWalk& eq, int n, int g, QZ_MATERIALSTREAM& s, const QZ_BASE_S& x,
                         const QZ_BASE_S& xr, BlockFraction y) {
  const QZ_SetValue& components = s.ComponentList.v();
  for (Loop i(components); i.More(); i.Next()) {
    QZ_StrSetValue own;
    own.Add(i.v());
    own *= s.FEEDINDEX.v();
    const Expr pure = SigmaPresent(own, [&](Loop& j) { return Entry(xr, j.v()); });
    const Expr assays = SigmaPresent(s.ASSAYNAMES.v(), [&](Loop& a) {
      return Entry(xr, a.v()) * FractionOf(s.ASSAYS.FindElement(a.v()), y, i.v());
    });
    const Expr blends = SigmaPresent(s.BLENDNAMES.v(), [&](Loop& b) {
      return Entry(xr, b.v()) * FractionOf(s.BLENDS.FindElement(b.v()), y, i.v());
    });
    eq.Equation(n, g, Equals(Entry(x, i.v()), pure + assays + blends));
  }
}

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
