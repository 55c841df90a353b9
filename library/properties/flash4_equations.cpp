// The equations of the four-phase polymer flash: one walk in source order
// over its sites (properties/flash4_sites.h), groups +1 to +29, one per
// statement but for the two equilibrium calls of each component, which
// share +9. Local properties for the vapour and both liquids whatever
// PROPMODE holds, the polymer phase's enthalpy and molar weight by two
// rigorous calls. No component or enthalpy balance.
//
// The loops over POLYMER and MONSET take those sets as they are: a member
// the holder's arrays hold no element for has no equation, in both views
// (At). The non-polymer, partition and key-component sets are built afresh
// at each use, from what the view reads.
#include "properties/flash3_walk.h"
#include "properties/flash4_sites.h"

namespace qz::flash {

QZ_StrSetValue NonPolymerSet(const QZ_SetValue& components, const QZ_SetValue& polymer) {
  QZ_StrSetValue set(components);
  set -= polymer;
  return set;
}

QZ_StrSetValue PartitionSet(const QZ_SetValue& components, const QZ_SetValue& polymer,
                            const QZ_SetValue& monomers) {
  QZ_StrSetValue set(components);
  set -= polymer;
  set -= monomers;
  set *= NonPolymerSet(components, polymer);
  set *= components;
  return set;
}

namespace {

using namespace qz::expr;

// A call of statement s in its group, flag 0.
template <class Proc, class Pass, class... Ctor>
void CallAt(EquationWalk& eq, QZ_PROPS_FLASH4& m, Flash4Statement s, const Pass& args,
            Ctor... ctor) {
  Call<Proc>(eq, m, kFlash4Sites[s], Flash4Group(s), 0, args, ctor...);
}

void FourPhaseFlash(QZ_PROPS_FLASH4& m, EquationWalk& eq) {
  auto& x = m.m_externals;
  auto& T = *x.T;
  auto& P = *x.P;
  auto& X1 = *x.X1;
  auto& X2 = *x.X2;
  auto& Y = *x.Y;
  auto& XP = *x.XP;
  auto& VF = *x.VF;
  auto& LF1 = *x.LF1;
  auto& LF2 = *x.LF2;
  auto& MWL2 = *x.MWL2;
  auto& PHIP = *x.PHIP;
  const QZ_SetValue& components = eq.Read(m.ComponentList);
  const QZ_SetValue& polymer = eq.Read(m.POLYMER);
  const QZ_SetValue& monomers = eq.Read(*m.m_globals.MONSET);
  const QZ_SetValue& segments = eq.Read(m.SEGMENTS);

  auto equation = [&](Flash4Statement s, const Expr& residual) {
    Equation(eq, kFlash4Sites[s], Flash4Group(s), residual);
  };
  auto sum = [&](auto& array) {
    return Sigma(components, [&](QZ_StringSetIter& c) { return At(array, eq.Read(c)); });
  };
  const Over c_y{Y, components};
  const Over c_x1{X1, components};
  const Over c_x2{X2, components};
  const Over c_xp{XP, components};
  const Over c_k1{m.K1, components};
  const Over c_k2{m.K2, components};

  // The phases' fractions and factors.
  equation(k4PhaseFractions, 1.0 - ((VF + LF1) + LF2));
  equation(k4Equilibrium3, (m.VFACTOR + sum(Y)) - (m.L1FACTOR + sum(X1)));
  equation(k4Equilibrium4, (m.VFACTOR + sum(Y)) - (m.L2FACTOR + sum(X2)));
  CallAt<QZProc_PPHASEFAC>(eq, m, k4Equilibrium5, Args(LF1, m.L1FACTOR, m.ZFACTOR), 20);
  CallAt<QZProc_PPHASEFAC>(eq, m, k4Equilibrium6, Args(LF2, m.L2FACTOR, m.ZFACTOR), 20);
  CallAt<QZProc_PPHASEFAC>(eq, m, k4Equilibrium7, Args(VF, m.VFACTOR, m.ZFACTOR), 20);
  equation(k4Equilibrium8, -1.0 + m.ZFACTOR);

  // The local parameters and the equilibria of the components that are not
  // polymers; no polymer in the vapour or either liquid.
  KeyComponentParameterCall(eq, m, kFlash4Sites[k4Flash3ParOff], kFlash4Sites[k4Flash3ParOn],
                            Flash4Group(k4Flash3ParOff));
  {
    const QZ_StrSetValue others = NonPolymerSet(components, polymer);
    for (QZ_StringSetIter c(others); c.More(); c.Next())
      LocalEquilibriumPair(eq, m, kFlash4Sites[k4Equilibrium1a], kFlash4Sites[k4Equilibrium2a],
                           Flash4Group(k4Equilibrium1a), c, false);
  }
  for (QZ_StringSetIter c(polymer); c.More(); c.Next())
    equation(k4NoPolymerInVapour, EqualsZero(At(Y, eq.Read(c))));
  for (QZ_StringSetIter c(polymer); c.More(); c.Next())
    equation(k4NoPolymerInLiquid1, EqualsZero(At(X1, eq.Read(c))));
  for (QZ_StringSetIter c(polymer); c.More(); c.Next())
    equation(k4NoPolymerInLiquid2, EqualsZero(At(X2, eq.Read(c))));

  // The local properties of the vapour and the liquids.
  CallAt<QZProc_PENTH_MOL_VAPL>(eq, m, k4EnthMolVap, Args(T, P, c_y, m.DSID, *x.HV), 0);
  CallAt<QZProc_PDENS_MOL_VAPL>(eq, m, k4DensMolVap, Args(T, P, m.DSID, *x.RHOV), 0);
  CallAt<QZProc_PENTH_MOL_LIQL>(eq, m, k4EnthMolLiq1, Args(T, c_x1, m.DSID, 1, *x.HL1), 0);
  CallAt<QZProc_PDENS_MASS_LIQL>(eq, m, k4DensMassLiq1, Args(T, m.DSID, 1, *x.RHOML1), 0);
  CallAt<QZProc_PMOLWEIGHTL>(eq, m, k4MWLiq1, Args(c_x1, m.DSID, *x.MWL1), 0);
  CallAt<QZProc_PENTH_MOL_LIQL>(eq, m, k4EnthMolLiq2, Args(T, c_x2, m.DSID, 2, *x.HL2), 0);
  CallAt<QZProc_PDENS_MASS_LIQL>(eq, m, k4DensMassLiq2, Args(T, m.DSID, 2, m.RHOML2), 0);
  CallAt<QZProc_PMOLWEIGHTL>(eq, m, k4MWLiq2, Args(c_x2, m.DSID, MWL2), 0);
  equation(k4MoleDensLiq2, ((0.05 * m.RHOML2) / MWL2) - (0.05 * *x.RHOL2));
  CallAt<QZProc_PMOLWEIGHTL>(eq, m, k4MWVap, Args(c_y, m.DSID, m.MWV), 0);
  CallAt<QZProc_PKVALUESL>(eq, m, k4KValues1, Args(T, P, m.DSID, 1, c_k1), 0);
  CallAt<QZProc_PKVALUESL>(eq, m, k4KValues2, Args(T, P, m.DSID, 2, c_k2), 0);

  // The polymer phase: its enthalpy over the list POLYNRTL names (XP still
  // over the flash's own list), its molar weight, its fractions' sum.
  CallAt<QZProc_PENTH_MOL_LIQP>(
      eq, m, k4PolymerEnthalpy,
      Args(T, P, c_xp, *x.ZMOMC, Over{*x.SFLOWC, segments}, *x.SMOMC, *x.HLP), 0, &m.POLYNRTL);
  CallAt<QZProc_PMOLWEIGHT>(eq, m, k4PolymerMolWeight, Args(c_xp, *x.MWP), 0, &m.ComponentList);
  equation(k4PolymerFractions, -1.0 + sum(XP));

  // Partition between liquid 2 and the polymer phase, and the
  // Flory-Huggins relation of each member of MONSET.
  {
    const QZ_StrSetValue partitioned = PartitionSet(components, polymer, monomers);
    for (QZ_StringSetIter c(partitioned); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      equation(k4Partition,
               At(XP, i) - (((((1 + m.LOCK2) * At(*x.KP2, i)) * *x.MWP) / MWL2) * At(X2, i)));
    }
  }
  for (QZ_StringSetIter c(monomers); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    equation(k4FloryHuggins, Ln(((At(Y, i) * P) / At(*x.PSAT, i)) / (1 - PHIP)) -
                                 (PHIP + (At(*x.CHI, i) * Square(PHIP))));
  }
}

}  // namespace
}  // namespace qz::flash

void QZ_PROPS_FLASH4::Equations(qz::EquationWalk& eq) { qz::flash::FourPhaseFlash(*this, eq); }

// The holder's X1, X2, Y and XP hold the element of every component of
// this flash's list, its KP2 that of every member of the partition set.
bool QZ_PROPS_FLASH4::ReferencesComplete() const {
  const QZ_SetValue& components = ComponentList.v();
  const auto* monomers = dynamic_cast<const QZ_Set*>(m_globals.MONSET.GlobalLink());
  if (monomers == nullptr) return false;
  const QZ_StrSetValue partitioned =
      qz::flash::PartitionSet(components, POLYMER.v(), monomers->v());
  return qz::HolderHasEach(*this, "X1", m_externals.X1, components) &&
         qz::HolderHasEach(*this, "X2", m_externals.X2, components) &&
         qz::HolderHasEach(*this, "Y", m_externals.Y, components) &&
         qz::HolderHasEach(*this, "XP", m_externals.XP, components) &&
         qz::HolderHasEach(*this, "KP2", m_externals.KP2, partitioned);
}
