// The equations of the three-phase flash and of its entropy form: one walk
// in source order, block by block (the frame; the equation-based flash,
// then its rigorous or local properties; or the procedure-based flash
// alone), over each form's sites (properties/flash3_sites.h).
//
// The entropy form adds its balance as the third equation, in a group of
// its own, with every later statement one group up, and its entropy calls
// after the enthalpy of the same phase. Members that an external-variable
// form reaches through its references are taken by name (by_name), so the
// same walk serves such a form. Option tests read through the walk's view
// and ignore letter case; no test registers anything.
//
// The key-component argument passes KEYCOMPSA over {"0"} + KEYCOMPS: the
// set is built once per call site and lives until the call has passed its
// arguments; only the elements KEYCOMPSA holds are passed, and counted.
#include "procedures/declarations.h"
#include "properties/flash3_sites.h"
#include "properties/property_types.h"

namespace qz::flash {
namespace {

using namespace qz::expr;

template <bool Entropy, class Model>
void ThreePhaseFlash(Model& m, EquationWalk& eq, const Flash3Table& sites) {
  auto& T = by_name::T(m);
  auto& P = by_name::P(m);
  auto& X1 = by_name::X1(m);
  auto& X2 = by_name::X2(m);
  auto& Y = by_name::Y(m);
  auto& LF1 = by_name::LF1(m);
  auto& LF2 = by_name::LF2(m);
  auto& VF = by_name::VF(m);
  auto& HL1 = by_name::HL1(m);
  auto& HL2 = by_name::HL2(m);
  auto& HV = by_name::HV(m);
  auto& RHOV = by_name::RHOV(m);
  auto& MWV = by_name::MWV(m);
  auto& EFFTYPE = by_name::EFFTYPE(m);
  const YWValue& components = eq.Read(m.ComponentList);
  const YWValue& segments = eq.Read(m.SEGMENTS);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const int g = Entropy ? 4 : 3;  // every group after the frame's

  auto site = [&](Flash3Statement s) -> const Site& { return sites[s].site; };
  auto equation = [&](Flash3Statement s, int group, const Expr& residual) {
    Equation(eq, site(s), group, residual);
  };
  const Over c_y{Y, components};
  const Over c_x1{X1, components};
  const Over c_x2{X2, components};
  const Over c_z{m.Z, components};
  const Over c_k1{m.K1, components};
  const Over c_k2{m.K2, components};
  const Over s_flowc{m.SFLOWC, segments};

  auto enthalpyBalance = [&](Flash3Statement s) {
    equation(s, g, m.H - (((VF * HV) + (LF1 * HL1)) + (LF2 * HL2)));
  };
  auto massDensity = [&](Flash3Statement s, QZ_VarParam& rhoml, QZ_VarParam& mwl,
                         QZ_VarParam& rhol) {
    equation(s, g, ((0.05 * rhoml) / mwl) - (0.05 * rhol));
  };
  // The three phase factors tie ZFACTOR to the routine's result; the
  // equation holds it at 1.
  auto phaseFactors = [&](Flash3Statement l1, Flash3Statement l2, Flash3Statement v,
                          Flash3Statement one) {
    Call<QZProc_PPHASEFAC>(eq, m, site(l1), g, 0, Args(LF1, m.L1FACTOR, m.ZFACTOR), 20);
    Call<QZProc_PPHASEFAC>(eq, m, site(l2), g, 0, Args(LF2, m.L2FACTOR, m.ZFACTOR), 20);
    Call<QZProc_PPHASEFAC>(eq, m, site(v), g, 0, Args(VF, m.VFACTOR, m.ZFACTOR), 20);
    equation(one, g, -1.0 + m.ZFACTOR);
  };
  // The key-component parameter call: damping 0 when PROPDAMPING is "Off",
  // else 1, each with its own site.
  auto keyComponentParameters = [&](Flash3Statement off, Flash3Statement on) {
    const bool damped = !Is(eq, "Off", m.PROPDAMPING);
    const QZ_StrSetValue keys = KeyComponentSet(eq.Read(m.KEYCOMPS));
    Call<QZProc_PFLASH3KC_PAR>(
        eq, m, site(damped ? on : off), g, 1,
        Args(T, P, c_x1, c_x2, c_y, LF1, LF2, c_k1, c_k2, HL1, HL2, HV, m.RHOML1, m.RHOML2, m.RHOL1,
             m.RHOL2, RHOV, m.MWL1, m.MWL2, MWV, damped ? 1 : 0, m.LIQIDMETHOD,
             Over{m.KEYCOMPSA, keys}, m.DSID, m.LOCK1, m.LOCK2),
        25, list);
  };

  // --- the frame ---
  equation(k3PhaseFractions, 1, 1.0 - ((VF + LF1) + LF2));
  equation(k3RequiredVF, 2, m.VFR - ((VF - m.VFACTOR) + (1000 * (m.L1FACTOR * m.L2FACTOR))));
  if constexpr (Entropy)
    equation(k3EntrConstraint, 3, m.S - (((VF * m.SV) + (LF1 * m.SL1)) + (LF2 * m.SL2)));

  if (!Is(eq, "Equation", m.FLASHBASIS) && !Is(eq, "SmoothEquation", m.FLASHBASIS)) {
    // --- the procedure-based flash ---
    phaseFactors(k3ProcEquilibrium5, k3ProcEquilibrium6, k3ProcEquilibrium7, k3ProcEquilibrium8);
    const bool plain = Is(eq, "No", m.POLYMERPROP);
    const QZ_StrSetValue keys = KeyComponentSet(eq.Read(m.KEYCOMPS));
    const Over kc{m.KEYCOMPSA, keys};
    if (Is(eq, "ProcedurePH", m.FLASHBASIS)) {
      if (plain)
        Call<QZProc_PFLASH3PHKC>(eq, m, site(k3ProcFlashPHKC), g, 0,
                                 Args(P, m.H, c_z, m.RIGOR, m.LIQIDMETHOD, kc, T, VF, c_y, c_x1,
                                      c_x2, LF2, HV, HL1, HL2),
                                 100, list);
      else
        Call<QZProc_PFLASH3PHP>(
            eq, m, site(k3ProcFlashPHPol), g, 0,
            Args(P, m.H, c_z, m.ZMOMC, s_flowc, m.SMOMC, T, VF, c_y, c_x1, c_x2, LF2, HV, HL1, HL2),
            100, list);
    } else if (Is(eq, "ProcedurePV", m.FLASHBASIS)) {
      enthalpyBalance(k3ProcEnthConstraintPV);
      if (plain)
        Call<QZProc_PFLASH3PVKC>(
            eq, m, site(k3ProcFlashPVKC), g, 0,
            Args(P, VF, c_z, m.RIGOR, m.LIQIDMETHOD, kc, T, c_y, c_x1, c_x2, LF2, HV, HL1, HL2),
            100, list);
      else
        Call<QZProc_PFLASH3PVP>(
            eq, m, site(k3ProcFlashPVPol), g, 0,
            Args(P, VF, c_z, m.ZMOMC, s_flowc, m.SMOMC, T, c_y, c_x1, c_x2, LF2, HV, HL1, HL2), 100,
            list);
    } else if (Is(eq, "ProcedureTV", m.FLASHBASIS)) {
      enthalpyBalance(k3ProcEnthConstraintTV);
      if (plain)
        Call<QZProc_PFLASH3TVKC>(
            eq, m, site(k3ProcFlashTVKC), g, 0,
            Args(T, VF, c_z, m.RIGOR, m.LIQIDMETHOD, kc, P, c_y, c_x1, c_x2, LF2, HV, HL1, HL2),
            100, list);
      else
        Call<QZProc_PFLASH3TVP>(
            eq, m, site(k3ProcFlashTVPol), g, 0,
            Args(T, VF, c_z, m.ZMOMC, s_flowc, m.SMOMC, P, c_y, c_x1, c_x2, LF2, HV, HL1, HL2), 100,
            list);
    } else if (Is(eq, "Procedure", m.FLASHBASIS)) {
      enthalpyBalance(k3ProcEnthConstraint);
      if (plain)
        Call<QZProc_PFLASH3KC>(
            eq, m, site(k3ProcFlashKC), g, 0,
            Args(T, P, c_z, m.RIGOR, m.LIQIDMETHOD, kc, c_y, c_x1, c_x2, VF, LF2, HV, HL1, HL2),
            100, list);
      else
        Call<QZProc_PFLASH3P_MOL>(
            eq, m, site(k3ProcFlashPol), g, 0,
            Args(T, P, c_z, m.ZMOMC, s_flowc, m.SMOMC, c_y, c_x1, c_x2, VF, LF2, HV, HL1, HL2), 100,
            list);
    }
    if (plain) {
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, site(k3ProcDensMolLiq1), g, 0, Args(T, P, c_x1, m.RHOL1), 0,
                                 list);
      Call<QZProc_PKVALUES>(eq, m, site(k3ProcKValues1), g, 0, Args(T, P, c_x1, c_y, c_k1), 0,
                            list);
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
    massDensity(k3ProcMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
    massDensity(k3ProcMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_VAP>(eq, m, site(k3ProcEntrMolVap), g, 0, Args(T, P, c_y, m.SV), 0,
                                 list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3ProcMWLiq1), g, 0, Args(c_x1, m.MWL1), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3ProcMWLiq2), g, 0, Args(c_x2, m.MWL2), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(k3ProcMWVap), g, 0, Args(c_y, MWV), 0, list);
    return;
  }

  // --- the equation-based flash ---
  auto yOf = [&](QZ_StringSetIter& c) { return At(Y, eq.Read(c)); };
  auto x1Of = [&](QZ_StringSetIter& c) { return At(X1, eq.Read(c)); };
  auto x2Of = [&](QZ_StringSetIter& c) { return At(X2, eq.Read(c)); };
  enthalpyBalance(k3EnthConstraint);
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    equation(k3CompConstraint, g,
             At(m.Z, i) - (((VF * At(Y, i)) + (LF1 * At(X1, i))) + (LF2 * At(X2, i))));
  }
  equation(k3Equilibrium3, g,
           (m.VFACTOR + Sigma(components, yOf)) - (m.L1FACTOR + Sigma(components, x1Of)));
  equation(k3Equilibrium4, g,
           (m.VFACTOR + Sigma(components, yOf)) - (m.L2FACTOR + Sigma(components, x2Of)));
  if (Is(eq, "Equation", m.FLASHBASIS)) {
    phaseFactors(k3Equilibrium5Call, k3Equilibrium6Call, k3Equilibrium7Call, k3Equilibrium8);
  } else {
    // The complementarity of each fraction and its phase factor, smoothed.
    auto smooth = [&](Flash3Statement s, QZ_VarParam& factor, QZ_VarParam& fraction) {
      equation(s, g,
               factor - (0.5 * ((factor - fraction) +
                                Sqrt(Square(factor - fraction) + m.FLASHSMOOTHTOL))));
    };
    smooth(k3Equilibrium5Smooth, m.L1FACTOR, LF1);
    smooth(k3Equilibrium6Smooth, m.L2FACTOR, LF2);
    smooth(k3Equilibrium7Smooth, m.VFACTOR, VF);
  }

  if (Is(eq, "Rigorous", m.PROPMODE)) {
    // --- rigorous properties ---
    const bool plain = Is(eq, "No", m.POLYMERPROP);
    const bool vaporization = Is(eq, "Vaporization", EFFTYPE);
    const Over c_eff1{m.EFF1, components};
    const Over c_eff2{m.EFF2, components};
    const Over c_yin{m.YIN, components};
    const Over c_resid{m.RESID, components};
    if (plain && Is(eq, "On", m.LLSTABILITYCHECK)) {
      keyComponentParameters(k3RigFlash3ParOff, k3RigFlash3ParOn);
    } else {
      equation(k3RigLock1, g, EqualsZero(m.LOCK1));
      equation(k3RigLock2, g, EqualsZero(m.LOCK2));
    }
    Call<QZProc_PENTH_MOL_VAP>(eq, m, site(k3RigEnthMolVap), g, 0, Args(T, P, c_y, HV), 0, list);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_VAP>(eq, m, site(k3RigEntrMolVap), g, 0, Args(T, P, c_y, m.SV), 0,
                                 list);
    Call<QZProc_PDENS_MOL_VAP>(eq, m, site(k3RigDensMolVap), g, 0, Args(T, P, c_y, RHOV), 0, list);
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
      Call<QZProc_PKVALUES>(eq, m, site(k3RigKValues1), g, 0, Args(T, P, c_x1, c_y, c_k1), 0, list);
      Call<QZProc_PKVALUES>(eq, m, site(k3RigKValues2), g, 0, Args(T, P, c_x2, c_y, c_k2), 0, list);
      if (vaporization) {
        Call<QZProc_PYKX>(eq, m, site(k3RigEquilibrium1a), g, 0,
                          Args(c_y, c_x1, c_eff1, m.LOCK1, T, P, m.VALIDPHASES, c_resid), 0, list);
        Call<QZProc_PYKX>(eq, m, site(k3RigEquilibrium2a), g, 0,
                          Args(c_y, c_x2, c_eff2, m.LOCK2, T, P, m.VALIDPHASES, c_resid), 0, list);
      } else {
        Call<QZProc_PYKX_MURPHREE>(
            eq, m, site(k3RigEquilibrium1b), g, 0,
            Args(c_y, c_x1, c_eff1, m.LOCK1, c_yin, T, P, m.VALIDPHASES, c_resid), 0, list);
        Call<QZProc_PYKX_MURPHREE>(
            eq, m, site(k3RigEquilibrium2b), g, 0,
            Args(c_y, c_x2, c_eff2, m.LOCK2, c_yin, T, P, m.VALIDPHASES, c_resid), 0, list);
      }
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
  keyComponentParameters(k3LocFlash3ParOff, k3LocFlash3ParOn);
  const bool vaporization = Is(eq, "Vaporization", EFFTYPE);
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    // Per component, liquid 1 then liquid 2, on its elements and its name;
    // a component whose elements are not all there has none.
    const char* i = eq.Read(c);
    auto* yi = Y.FindElement(i);
    auto* x1i = X1.FindElement(i);
    auto* x2i = X2.FindElement(i);
    auto* eff1i = m.EFF1.FindElement(i);
    auto* eff2i = m.EFF2.FindElement(i);
    auto* residi = m.RESID.FindElement(i);
    if (yi == nullptr || x1i == nullptr || x2i == nullptr || eff1i == nullptr || eff2i == nullptr ||
        residi == nullptr)
      continue;
    if (vaporization) {
      Call<QZProc_PYKXL>(eq, m, site(k3LocEquilibrium1a), g, 0,
                         Args(*yi, *x1i, *eff1i, m.LOCK1, T, P, c, m.DSID, 1, *residi), 0, list);
      Call<QZProc_PYKXL>(eq, m, site(k3LocEquilibrium2a), g, 0,
                         Args(*yi, *x2i, *eff2i, m.LOCK2, T, P, c, m.DSID, 2, *residi), 0, list);
    } else {
      auto* yini = m.YIN.FindElement(i);
      if (yini == nullptr) continue;
      Call<QZProc_PYKX_MURPHREEL>(
          eq, m, site(k3LocEquilibrium1b), g, 0,
          Args(*yi, *x1i, *eff1i, m.LOCK1, *yini, T, P, c, m.DSID, 1, *residi), 0, list);
      Call<QZProc_PYKX_MURPHREEL>(
          eq, m, site(k3LocEquilibrium2b), g, 0,
          Args(*yi, *x2i, *eff2i, m.LOCK2, *yini, T, P, c, m.DSID, 2, *residi), 0, list);
    }
  }
  if constexpr (Entropy) {
    Call<QZProc_PLIQ_ENTR_PAR>(eq, m, site(k3LocEntrLiq1Par), g, 1,
                               Args(T, P, c_x1, m.DSID_ENTR_LIQ1), 5, list);
    Call<QZProc_PLIQ_ENTR_PAR>(eq, m, site(k3LocEntrLiq2Par), g, 1,
                               Args(T, P, c_x2, m.DSID_ENTR_LIQ2), 5, list);
    Call<QZProc_PVAP_ENTR_PAR>(eq, m, site(k3LocEntrVapPar), g, 1, Args(T, P, c_y, m.DSID_ENTR_VAP),
                               5, list);
  }
  Call<QZProc_PENTH_MOL_VAPL>(eq, m, site(k3LocEnthMolVap), g, 0, Args(T, P, c_y, m.DSID, HV), 0);
  if constexpr (Entropy)
    Call<QZProc_PENTR_MOL_VAPL>(eq, m, site(k3LocEntrMolVap), g, 0,
                                Args(T, P, c_y, m.DSID_ENTR_VAP, m.SV), 0);
  Call<QZProc_PDENS_MOL_VAPL>(eq, m, site(k3LocDensMolVap), g, 0, Args(T, P, m.DSID, RHOV), 0);
  Call<QZProc_PENTH_MOL_LIQL>(eq, m, site(k3LocEnthMolLiq1), g, 0, Args(T, c_x1, m.DSID, 1, HL1),
                              0);
  if constexpr (Entropy)
    Call<QZProc_PENTR_MOL_LIQL>(eq, m, site(k3LocEntrMolLiq1), g, 0,
                                Args(T, c_x1, m.DSID_ENTR_LIQ1, m.SL1), 0);
  Call<QZProc_PDENS_MASS_LIQL>(eq, m, site(k3LocDensMassLiq1), g, 0, Args(T, m.DSID, 1, m.RHOML1),
                               0);
  Call<QZProc_PMOLWEIGHTL>(eq, m, site(k3LocMWLiq1), g, 0, Args(c_x1, m.DSID, m.MWL1), 0);
  massDensity(k3LocMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
  Call<QZProc_PENTH_MOL_LIQL>(eq, m, site(k3LocEnthMolLiq2), g, 0, Args(T, c_x2, m.DSID, 2, HL2),
                              0);
  if constexpr (Entropy)
    Call<QZProc_PENTR_MOL_LIQL>(eq, m, site(k3LocEntrMolLiq2), g, 0,
                                Args(T, c_x2, m.DSID_ENTR_LIQ2, m.SL2), 0);
  Call<QZProc_PDENS_MASS_LIQL>(eq, m, site(k3LocDensMassLiq2), g, 0, Args(T, m.DSID, 2, m.RHOML2),
                               0);
  Call<QZProc_PMOLWEIGHTL>(eq, m, site(k3LocMWLiq2), g, 0, Args(c_x2, m.DSID, m.MWL2), 0);
  massDensity(k3LocMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
  Call<QZProc_PMOLWEIGHTL>(eq, m, site(k3LocMWVap), g, 0, Args(c_y, m.DSID, MWV), 0);
  Call<QZProc_PKVALUESL>(eq, m, site(k3LocKValues1), g, 0, Args(T, P, m.DSID, 1, c_k1), 0);
  Call<QZProc_PKVALUESL>(eq, m, site(k3LocKValues2), g, 0, Args(T, P, m.DSID, 2, c_k2), 0);
}

}  // namespace
}  // namespace qz::flash

void QZ_PROPS_FLASH3::Equations(qz::EquationWalk& eq) {
  qz::flash::ThreePhaseFlash<false>(*this, eq, qz::flash::kFlash3Sites);
}
void QZ_PROPS_FLASH3_ENTR::Equations(qz::EquationWalk& eq) {
  qz::flash::ThreePhaseFlash<true>(*this, eq, qz::flash::kFlash3EntrSites);
}
