// The hooks of the assay and blend blocks (rows in assay_blend.h), written
// once for both: the bindings of the three compositions over the block's
// own component list, the given mole fractions, and the mass and
// standard-liquid-volume fractions computed from them.

#include "control/control_types.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "frame/walk_kit.h"

using namespace qz::expr;

namespace {

template <class Block>
void BindCompositions(Block& block) {
  QZ_STRINGSET& components = block.ComponentList.Components();
  (*block.ZN).SetDim(components);
  (*block.ZMN).SetDim(components);
  (*block.ZVLSTDN).SetDim(components);
}

// Every ZN(c) 0.0 (1), then every ZN(c) Fixed (2): an input the user gives.
template <class Block>
void GivenMoleFractions(Block& block, qz::AssignmentRun& run) {
  const YWValue& components = block.ComponentList.v();
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(1, block.ZN.FindElement(c.v()), 0.0);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(2, qz::SpecOf(block.ZN.FindElement(c.v())), QZ_SPEC_FIXED);
}

// The holder works on a standard liquid volume basis: its flow basis is
// "StdVol", or else its composition basis one of the two such bases.
template <class Block>
bool OnStdVolBasis(Block& block, qz::EquationWalk& eq) {
  if (qz::Is(eq, "StdVol", *block.m_externals.FLOWBASIS)) return true;
  const QZ_StrSetValue stdVolBases("StdVol-Flow\"StdVol-Frac\"");
  return SetContainsName(eq.Read(*block.m_externals.COMPBASIS), stdVolBases) != 0;
}

// One equation per component i, fraction(i) * SIGMA(j: weighted(j)) =
// SIGMA(k: ZN(k)) * ZN(i) * basis(i), in group g; `weighted` keeps the
// operand order of the product in the first sum.
template <class Block, class Fraction, class Basis, class Weighted>
void Fractions(Block& block, qz::EquationWalk& eq, int number, int group, Fraction& fraction,
               Basis& basis, Weighted weighted) {
  const QZ_SetValue& components = eq.Read(block.ComponentList);
  for (QZ_StringSetIter i(components); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    eq.Equation(
        number, group,
        Equals(At(fraction, c) *
                   Sigma(components, [&](QZ_StringSetIter& j) { return weighted(eq.Read(j)); }),
               Sigma(components, [&](QZ_StringSetIter& k) { return At(block.ZN, eq.Read(k)); }) *
                   At(block.ZN, c) * At(basis, c)));
  }
}

template <class Block>
void Compositions(Block& block, qz::EquationWalk& eq) {
  auto& MWC = *block.m_externals.MWC;
  auto& VLSTDC = *block.m_externals.VLSTDC;
  Fractions(block, eq, 1, 1, block.ZMN, MWC,
            [&](const char* j) { return At(MWC, j) * At(block.ZN, j); });
  if (!OnStdVolBasis(block, eq)) return;
  Fractions(block, eq, 2, 2, block.ZVLSTDN, VLSTDC,
            [&](const char* j) { return At(block.ZN, j) * At(VLSTDC, j); });
}

// The holder's molar weights and volumes hold every component of the
// block's list.
template <class Block>
bool HolderComplete(const Block& block) {
  const YWValue& components = block.ComponentList.v();
  return qz::HolderHasEach(block, "MWC", block.m_externals.MWC, components) &&
         qz::HolderHasEach(block, "VLSTDC", block.m_externals.VLSTDC, components);
}

}  // namespace

void QZ_ASSAY::Dimensions() { BindCompositions(*this); }
void QZ_ASSAY::Assignments(qz::AssignmentRun& run) { GivenMoleFractions(*this, run); }
void QZ_ASSAY::Equations(qz::EquationWalk& eq) { Compositions(*this, eq); }
bool QZ_ASSAY::ReferencesComplete() const { return HolderComplete(*this); }

void QZ_BLEND::Dimensions() { BindCompositions(*this); }
void QZ_BLEND::Assignments(qz::AssignmentRun& run) { GivenMoleFractions(*this, run); }
void QZ_BLEND::Equations(qz::EquationWalk& eq) { Compositions(*this, eq); }
bool QZ_BLEND::ReferencesComplete() const { return HolderComplete(*this); }
