// The equations of the three-phase flash and of its entropy form: one walk
// in source order, block by block (the frame; the equation-based flash,
// then its rigorous or local properties; or the procedure-based flash
// alone), over each form's sites (properties/flash3_sites.h).
//
// The entropy form adds its balance as the third equation, in a group of
// its own, with every later statement one group up, and its entropy calls
// after the enthalpy of the same phase. The frame, the equation-based flash
// and the local properties are the blocks the external-variable form walks
// too (properties/flash3_walk.h); the rigorous properties and the
// procedure-based flash with their polymer branches are these forms' own.
#include "properties/flash3_walk.h"

namespace qz::flash {
namespace {

using namespace qz::expr;

// Control runs through w: the frame first, then either the procedure-based flash, which returns
// early, or the equation-based flash followed by its properties. Entropy must agree with the table
// passed as sites. The plain table holds number 0 and no label for the entropy statements, so
// Entropy = true with that table would put the entropy calls at empty sites.
template <bool Entropy, class Model>
void ThreePhaseFlash(Model& m, EquationWalk& eq, const Flash3Table& sites) {
  ThreePhaseWalk<Entropy, Model> w(m, eq, sites);
  auto& T = w.T;
  auto& P = w.P;
  auto& X1 = w.X1;
  auto& X2 = w.X2;
  auto& Y = w.Y;
  auto& HL1 = w.HL1;
  auto& HL2 = w.HL2;
  auto& HV = w.HV;
  auto& RHOV = w.RHOV;
  auto& MWV = w.MWV;
  auto& VF = w.VF;
  auto& LF2 = w.LF2;
  const YWValue& components = w.components;
  // Read on both paths, whatever POLYMERPROP says; s_flowc, which runs over it, goes only to the
  // polymer calls.
  const YWValue& segments = eq.Read(m.SEGMENTS);
  QZ_COMPONENTLISTNAME* list = w.list;
  // The group of the statements written in this function. It is taken from w because the entropy
  // form's extra group moves it up by one, so a literal group here would be right for one form
  // only.
  const int g = w.g;
  auto site = [&](Flash3Statement s) -> const Site& { return w.site(s); };
  // The group is an argument here, while the balance and density helpers below leave it to w.
  auto equation = [&](Flash3Statement s, int group, const Expr& residual) {
    w.equation(s, group, residual);
  };
  const auto& c_y = w.c_y;
  const auto& c_x1 = w.c_x1;
  const auto& c_x2 = w.c_x2;
  const auto& c_z = w.c_z;
  const auto& c_k1 = w.c_k1;
  const auto& c_k2 = w.c_k2;
  const Over s_flowc{m.SFLOWC, segments};
  auto enthalpyBalance = [&](Flash3Statement s) { w.EnthalpyBalance(s); };
  auto massDensity = [&](Flash3Statement s, QZ_VarParam& rhoml, QZ_VarParam& mwl,
                         QZ_VarParam& rhol) { w.MassDensity(s, rhoml, mwl, rhol); };

  // Must come before the choice of basis: its statements have the lowest numbers, 1 and 2 in the
  // plain form and 1 to 3 in the entropy form, and both paths need them.
  w.Frame();

  if (!w.EquationBasis()) {
    // --- the procedure-based flash ---
    w.LackingFactors(k3ProcEquilibrium5, k3ProcEquilibrium6, k3ProcEquilibrium7,
                     k3ProcEquilibrium8);
    // Only the exact value "No" selects the plain calls; any other value of POLYMERPROP takes the
    // polymer ones.
    const bool plain = Is(eq, "No", m.POLYMERPROP);
    if (plain) {
      // The plain flash leaves the choice among the bases to this helper, so the FLASHBASIS tests
      // below serve the polymer calls alone.
      w.KeyComponentFlash();
    } else if (Is(eq, "ProcedurePH", m.FLASHBASIS)) {
      // H is an argument of the flash itself, so this basis adds no enthalpy balance; the three
      // bases below do not pass H and add one each. In all four calls the two specified quantities
      // come first, then the feed and the polymer data, and the remaining state follows SMOMC.
      Call<QZProc_PFLASH3PHP>(
          eq, m, site(k3ProcFlashPHPol), g, 0,
          Args(P, m.H, c_z, m.ZMOMC, s_flowc, m.SMOMC, T, VF, c_y, c_x1, c_x2, LF2, HV, HL1, HL2),
          100, list);
    } else if (Is(eq, "ProcedurePV", m.FLASHBASIS)) {
      // The balance precedes the call to keep source order: numbers 70 and 72 in the plain form,
      // 82 and 84 in the entropy form. The number between belongs to the key-component call of the
      // same basis.
      enthalpyBalance(k3ProcEnthConstraintPV);
      Call<QZProc_PFLASH3PVP>(
          eq, m, site(k3ProcFlashPVPol), g, 0,
          Args(P, VF, c_z, m.ZMOMC, s_flowc, m.SMOMC, T, c_y, c_x1, c_x2, LF2, HV, HL1, HL2), 100,
          list);
    } else if (Is(eq, "ProcedureTV", m.FLASHBASIS)) {
      // As for PV, with T now specified and P moved behind SMOMC: numbers 73 and 75, or 85 and 87
      // with entropy.
      enthalpyBalance(k3ProcEnthConstraintTV);
      Call<QZProc_PFLASH3TVP>(
          eq, m, site(k3ProcFlashTVPol), g, 0,
          Args(T, VF, c_z, m.ZMOMC, s_flowc, m.SMOMC, P, c_y, c_x1, c_x2, LF2, HV, HL1, HL2), 100,
          list);
    } else if (Is(eq, "Procedure", m.FLASHBASIS)) {
      // The basis with T and P specified, so VF stands after the compositions. The chain has no
      // final else: a further basis needs a branch here and rows in both tables.
      enthalpyBalance(k3ProcEnthConstraint);
      Call<QZProc_PFLASH3P_MOL>(
          eq, m, site(k3ProcFlashPol), g, 0,
          Args(T, P, c_z, m.ZMOMC, s_flowc, m.SMOMC, c_y, c_x1, c_x2, VF, LF2, HV, HL1, HL2), 100,
          list);
    }
    // The flash calls above cover the enthalpies, so what remains per liquid is density, K-values
    // and, with entropy, the entropy, all of liquid 1 before liquid 2.
    if (plain) {
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, site(k3ProcDensMolLiq1), g, 0, Args(T, P, c_x1, m.RHOL1), 0,
                                 list);
      Call<QZProc_PKVALUES>(eq, m, site(k3ProcKValues1), g, 0, Args(T, P, c_x1, c_y, c_k1), 0,
                            list);
      // The condition is settled at compile time and m has a template type, so the plain form
      // discards the call and its class needs no member SL1. An ordinary if would require one.
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQ>(eq, m, site(k3ProcEntrMolLiq1), g, 0, Args(T, P, c_x1, m.SL1), 0,
                                   list);
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, site(k3ProcDensMolLiq2), g, 0, Args(T, P, c_x2, m.RHOL2), 0,
                                 list);
      Call<QZProc_PKVALUES>(eq, m, site(k3ProcKValues2), g, 0, Args(T, P, c_x2, c_y, c_k2), 0,
                            list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQ>(eq, m, site(k3ProcEntrMolLiq2), g, 0, Args(T, P, c_x2, m.SL2), 0,
                                   list);
    } else {
      // The polymer versions take ZMOMC, s_flowc and SMOMC between the liquid's composition and
      // the remaining arguments.
      Call<QZProc_PDENS_MOL_LIQP>(eq, m, site(k3ProcDensMolLiq1Pol), g, 0,
                                  Args(T, P, c_x1, m.ZMOMC, s_flowc, m.SMOMC, m.RHOL1), 0, list);
      Call<QZProc_PKVALUESP_MOL>(eq, m, site(k3ProcKValues1Pol), g, 0,
                                 Args(T, P, c_x1, m.ZMOMC, s_flowc, m.SMOMC, c_y, c_k1), 0, list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQP>(eq, m, site(k3ProcEntrMolLiq1Pol), g, 0,
                                    Args(T, P, c_x1, m.ZMOMC, s_flowc, m.SMOMC, m.SL1), 0, list);
      Call<QZProc_PDENS_MOL_LIQP>(eq, m, site(k3ProcDensMolLiq2Pol), g, 0,
                                  Args(T, P, c_x2, m.ZMOMC, s_flowc, m.SMOMC, m.RHOL2), 0, list);
      Call<QZProc_PKVALUESP_MOL>(eq, m, site(k3ProcKValues2Pol), g, 0,
                                 Args(T, P, c_x2, m.ZMOMC, s_flowc, m.SMOMC, c_y, c_k2), 0, list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQP>(eq, m, site(k3ProcEntrMolLiq2Pol), g, 0,
                                    Args(T, P, c_x2, m.ZMOMC, s_flowc, m.SMOMC, m.SL2), 0, list);
    }
    Call<QZProc_PDENS_MOL_VAP>(eq, m, site(k3ProcDensMolVap), g, 0, Args(T, P, c_y, RHOV), 0, list);
    // Source order, not data flow, decides the place: MWL1 is used here at number 88, before its
    // molar weight call at number 90.
    massDensity(k3ProcMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
    massDensity(k3ProcMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_VAP>(eq, m, site(k3ProcEntrMolVap), g, 0, Args(T, P, c_y, m.SV), 0,
                                 list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3ProcMWLiq1), g, 0, Args(c_x1, m.MWL1), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3ProcMWLiq2), g, 0, Args(c_x2, m.MWL2), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3ProcMWVap), g, 0, Args(c_y, MWV), 0, list);
    // Keeps the equation-based flash and its properties out of this basis; PROPMODE is not looked
    // at on this path.
    return;
  }

  // --- the equation-based flash ---
  w.EquationBased();

  if (Is(eq, "Rigorous", m.PROPMODE)) {
    // --- rigorous properties ---
    const bool plain = Is(eq, "No", m.POLYMERPROP);
    // Used by the polymer branch only; the plain branch leaves its equilibria to
    // RigorousEquilibria.
    const bool vaporization = Is(eq, "Vaporization", w.EFFTYPE);
    const Over c_eff1{m.EFF1, components};
    const Over c_eff2{m.EFF2, components};
    const Over c_resid{m.RESID, components};
    // The key-component parameters need both conditions. With polymers the locks are fixed at zero
    // even when the stability check is "On".
    if (plain && Is(eq, "On", m.LLSTABILITYCHECK)) {
      w.KeyComponentParameters(k3RigFlash3ParOff, k3RigFlash3ParOn);
    } else {
      // With both locks at zero the factor 1 + lock in the equilibria is 1, which leaves plain
      // K·x.
      equation(k3RigLock1, g, EqualsZero(m.LOCK1));
      equation(k3RigLock2, g, EqualsZero(m.LOCK2));
    }
    Call<QZProc_PENTH_MOL_VAP>(eq, m, site(k3RigEnthMolVap), g, 0, Args(T, P, c_y, HV), 0, list);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_VAP>(eq, m, site(k3RigEntrMolVap), g, 0, Args(T, P, c_y, m.SV), 0,
                                 list);
    Call<QZProc_PDENS_MOL_VAP>(eq, m, site(k3RigDensMolVap), g, 0, Args(T, P, c_y, RHOV), 0, list);
    // Both density relations come ahead of the liquid density calls in this block: numbers 20 and
    // 21, against 26 and 28 for the plain calls.
    massDensity(k3RigMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
    massDensity(k3RigMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3RigMWLiq1), g, 0, Args(c_x1, m.MWL1), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3RigMWLiq2), g, 0, Args(c_x2, m.MWL2), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3RigMWVap), g, 0, Args(c_y, MWV), 0, list);
    if (plain) {
      Call<QZProc_PENTH_MOL_LIQ>(eq, m, site(k3RigEnthMolLiq1), g, 0, Args(T, P, c_x1, HL1), 0,
                                 list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQ>(eq, m, site(k3RigEntrMolLiq1), g, 0, Args(T, P, c_x1, m.SL1), 0,
                                   list);
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, site(k3RigDensMolLiq1), g, 0, Args(T, P, c_x1, m.RHOL1), 0,
                                 list);
      Call<QZProc_PENTH_MOL_LIQ>(eq, m, site(k3RigEnthMolLiq2), g, 0, Args(T, P, c_x2, HL2), 0,
                                 list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQ>(eq, m, site(k3RigEntrMolLiq2), g, 0, Args(T, P, c_x2, m.SL2), 0,
                                   list);
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, site(k3RigDensMolLiq2), g, 0, Args(T, P, c_x2, m.RHOL2), 0,
                                 list);
      // Here the K-values wait until both liquids are done, unlike the procedure-based flash,
      // which has them after each liquid's density.
      Call<QZProc_PKVALUES>(eq, m, site(k3RigKValues1), g, 0, Args(T, P, c_x1, c_y, c_k1), 0, list);
      Call<QZProc_PKVALUES>(eq, m, site(k3RigKValues2), g, 0, Args(T, P, c_x2, c_y, c_k2), 0, list);
      // The return below is what keeps the polymer calls out of the plain case, since they stand
      // under no condition of their own.
      w.RigorousEquilibria();
      return;
    }
    Call<QZProc_PENTH_MOL_LIQP>(eq, m, site(k3RigEnthMolLiq1Pol), g, 0,
                                Args(T, P, c_x1, m.ZMOMC, s_flowc, m.SMOMC, HL1), 0, list);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_LIQP>(eq, m, site(k3RigEntrMolLiq1Pol), g, 0,
                                  Args(T, P, c_x1, m.ZMOMC, s_flowc, m.SMOMC, m.SL1), 0, list);
    Call<QZProc_PDENS_MOL_LIQP>(eq, m, site(k3RigDensMolLiq1Pol), g, 0,
                                Args(T, P, c_x1, m.ZMOMC, s_flowc, m.SMOMC, m.RHOL1), 0, list);
    Call<QZProc_PENTH_MOL_LIQP>(eq, m, site(k3RigEnthMolLiq2Pol), g, 0,
                                Args(T, P, c_x2, m.ZMOMC, s_flowc, m.SMOMC, HL2), 0, list);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_LIQP>(eq, m, site(k3RigEntrMolLiq2Pol), g, 0,
                                  Args(T, P, c_x2, m.ZMOMC, s_flowc, m.SMOMC, m.SL2), 0, list);
    Call<QZProc_PDENS_MOL_LIQP>(eq, m, site(k3RigDensMolLiq2Pol), g, 0,
                                Args(T, P, c_x2, m.ZMOMC, s_flowc, m.SMOMC, m.RHOL2), 0, list);
    Call<QZProc_PKVALUESP_MOL>(eq, m, site(k3RigKValues1Pol), g, 0,
                               Args(T, P, c_x1, m.ZMOMC, s_flowc, m.SMOMC, c_y, c_k1), 0, list);
    Call<QZProc_PKVALUESP_MOL>(eq, m, site(k3RigKValues2Pol), g, 0,
                               Args(T, P, c_x2, m.ZMOMC, s_flowc, m.SMOMC, c_y, c_k2), 0, list);
    // One call per liquid covers the whole component list. Both calls take the same c_resid, while
    // efficiency and lock are the liquid's own.
    if (vaporization) {
      Call<QZProc_PYKXP>(
          eq, m, site(k3RigEquilibrium1aPol), g, 0,
          Args(c_y, c_x1, c_eff1, m.LOCK1, T, P, m.ZMOMC, s_flowc, m.SMOMC, m.VALIDPHASES, c_resid),
          0, list);
      Call<QZProc_PYKXP>(
          eq, m, site(k3RigEquilibrium2aPol), g, 0,
          Args(c_y, c_x2, c_eff2, m.LOCK2, T, P, m.ZMOMC, s_flowc, m.SMOMC, m.VALIDPHASES, c_resid),
          0, list);
      return;
    }
    // y = yin + EFF·((1 + lock)·K·x − yin), written out per component and
    // liquid: all of liquid 1, then all of liquid 2.
    auto murphree = [&](Flash3Statement s, auto& eff, QZ_VarParam& lock, auto& k, auto& x) {
      for (QZ_StringSetIter c(components); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        // Every pass uses the same statement s, so all components share one site. With yin = 0.2,
        // K = 2, x = 0.3, lock = 0 and an efficiency of 0.5, y = 0.2 + 0.5·(0.6 − 0.2) = 0.4; an
        // efficiency of 1 gives K·x = 0.6 and one of 0 gives yin.
        equation(s, g,
                 At(Y, i) - (At(m.YIN, i) +
                             (At(eff, i) * ((((1 + lock) * At(k, i)) * At(x, i)) - At(m.YIN, i)))));
      }
    };
    murphree(k3RigEquilibrium1bPol, m.EFF1, m.LOCK1, m.K1, X1);
    murphree(k3RigEquilibrium2bPol, m.EFF2, m.LOCK2, m.K2, X2);
    return;
  }

  // --- local properties ---
  w.Local();
}

}  // namespace
}  // namespace qz::flash

// The template argument and the table go together: false belongs with the table whose entropy rows
// are empty.
void QZ_PROPS_FLASH3::Equations(qz::EquationWalk& eq) {
  qz::flash::ThreePhaseFlash<false>(*this, eq, qz::flash::kFlash3Sites);
}
void QZ_PROPS_FLASH3_ENTR::Equations(qz::EquationWalk& eq) {
  qz::flash::ThreePhaseFlash<true>(*this, eq, qz::flash::kFlash3EntrSites);
}
