// The shapes the material stream's feed and outlet equations repeat, each
// written once and called with one row of its table (the statement's
// number and group, its loop set, its arrays), and the tests those
// equations share. Internal to the streams family: the feed block
// (material_stream_feed.cpp), the outlet under reverse flow
// (material_stream_inlet.cpp) and the polymer stream's feed block include
// it; the polymer stream uses the gathered composition (form A, a template
// over the stream type), the component flows taken over (form G) and the
// total as a sum (form H), and IsSet.
//
// Arrays are passed as the host's text-indexed array base: each element is
// reached through the checked look-up, so a missing element drops the
// statement instance in both views (base/expression.h), except inside the
// sums of the gathered composition, which leave the missing term out.
#pragma once

#include "base/expression.h"
#include "frame/equation_walk.h"
#include "streams/material_stream_links.h"
#include "zebexp/arrays.h"
#include "zebexp/values.h"

class QZ_BASE_S;
class QZ_MATERIALSTREAM;
class QZ_Variable;

namespace qz {
namespace streams {

// "X is set": its specification is Fixed (read first) or the host
// connected it (the variable's ISCONNECTED, not a port's IsConnected, read
// only when X is not fixed); both through the walk's view.
bool IsSet(const EquationWalk& eq, QZ_Variable& x);

// Reverse flow: the simulation supports it and the stream is pressure
// driven; read afresh at every test.
bool ReverseFlow(QZ_MATERIALSTREAM& s);

// TRUECOMPS reads "Yes", without regard to case.
bool TrueComponents(QZ_MATERIALSTREAM& s);

// Which composition of an assay or blend a gathered composition reads: ZN,
// ZMN or ZVLSTDN.
enum class BlockFraction { kMole, kMass, kStdVol };

namespace detail {

// The element of a text-indexed array of variables, through the checked
// look-up.
inline expr::Expr Entry(const QZ_BASE_S& array, const char* index) {
  return expr::Of(static_cast<QZ_VarParam*>(array.Find(index)));
}

// The composition of an assay or blend on the chosen basis.
template <class Block>
expr::Expr FractionOf(const Block* block, BlockFraction y, const char* component) {
  if (block == nullptr) return expr::Expr::Missing();
  switch (y) {
    case BlockFraction::kMole:
      return expr::At(block->ZN, component);
    case BlockFraction::kMass:
      return expr::At(block->ZMN, component);
    case BlockFraction::kStdVol:
      return expr::At(block->ZVLSTDN, component);
  }
  return expr::Expr::Missing();
}

}  // namespace detail

// Form A, the gathered composition, for a stream of either type (its
// ComponentList, FEEDINDEX, ASSAYNAMES, ASSAYS, BLENDNAMES and BLENDS): for
// each component i of the stream,
// X(i) = SIGMA(XR(j), j in {i} * FEEDINDEX)
//        + SIGMA(XR(a) * ASSAYS(a).Y(i), a in ASSAYNAMES)
//        + SIGMA(XR(b) * BLENDS(b).Y(i), b in BLENDNAMES).
// A term whose XR, assay, blend or Y element does not exist is left out of
// its sum (SigmaPresent): an assay without component i, or a name FEEDINDEX
// lacks, adds nothing. A missing X(i) drops the instance. Sets and loop
// elements are read through the walk's view.
template <class Stream>
void GatheredComposition(EquationWalk& eq, int n, int g, Stream& s, const QZ_BASE_S& x,
                         const QZ_BASE_S& xr, BlockFraction y) {
  using namespace qz::expr;
  using detail::Entry;
  using Loop = QZ_StringSetIter;
  const QZ_SetValue& components = eq.Read(s.ComponentList);
  for (Loop i(components); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    QZ_StrSetValue own;
    own.Add(c);
    own *= eq.Read(s.FEEDINDEX);
    const Expr pure = SigmaPresent(own, [&](Loop& j) { return Entry(xr, eq.Read(j)); });
    const Expr assays = SigmaPresent(eq.Read(s.ASSAYNAMES), [&](Loop& a) {
      const char* name = eq.Read(a);
      return Entry(xr, name) * detail::FractionOf(s.ASSAYS.FindElement(name), y, c);
    });
    const Expr blends = SigmaPresent(eq.Read(s.BLENDNAMES), [&](Loop& b) {
      const char* name = eq.Read(b);
      return Entry(xr, name) * detail::FractionOf(s.BLENDS.FindElement(name), y, c);
    });
    eq.Equation(n, g, Equals(Entry(x, c), pure + assays + blends));
  }
}

// Form B: W(i) * max(SIGMA(V(j), j in S), 0.01) = V(i), for i in `loop`.
void NormalisedFractions(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& w,
                         const QZ_BASE_S& v, const YWValue& sum);

// Form C, mole fractions from mass fractions, for i in `loop`:
// W(i) * max(SIGMA(V(j) / MWC(j), j in S), 0.01 / MAXLIST(MWC(k), k in the
// stream's components)) * MWC(i) = V(i).
void FractionsFromMass(EquationWalk& eq, int n, int g, QZ_MATERIALSTREAM& s, const YWValue& loop,
                       const QZ_BASE_S& w, const QZ_BASE_S& v, const YWValue& sum);

// Form D, mole fractions from standard-liquid-volume fractions, without a
// floor, for i in `loop`:
// W(i) * SIGMA(V(j) / VLSTDC(j), j in S) * VLSTDC(i) = V(i).
void FractionsFromStdVol(EquationWalk& eq, int n, int g, QZ_MATERIALSTREAM& s, const YWValue& loop,
                         const QZ_BASE_S& w, const QZ_BASE_S& v, const YWValue& sum);

// Where the sum or total stands in a product of forms E and F.
enum class Operands { kFractionFirst, kFractionLast };

// Form E, fractions of the gathered flows, for i in `set`:
// X(i) = Y(i) * SIGMA(X(j), j in set), or with the sum first.
void FractionsOfFlows(EquationWalk& eq, int n, int g, const YWValue& set, const QZ_BASE_S& x,
                      const QZ_BASE_S& y, Operands order);

// Form F, component flows from the total flow, for i in `loop`:
// XN(i) = Y(i) * T, or with the total first.
void FlowsFromTotal(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& xn,
                    const QZ_BASE_S& y, QZ_Variable& total, Operands order);

// Form G, component flows taken over: XN(i) = U(i), for i in `loop`.
void FlowsTakenOver(EquationWalk& eq, int n, int g, const YWValue& loop, const QZ_BASE_S& xn,
                    const QZ_BASE_S& u);

// Form H, a total as a sum, one equation: T = SIGMA(V(j), j in S).
void TotalAsSum(EquationWalk& eq, int n, int g, QZ_Variable& total, const QZ_BASE_S& v,
                const YWValue& sum);

}  // namespace streams
}  // namespace qz
