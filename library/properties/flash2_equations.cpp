// The equations of the two-phase flash and of its external-variable and
// entropy forms: one walk in source order, block by block (the frame; the
// equation-based flash, then its rigorous or local properties; or the
// procedure-based flash alone), over each form's sites
// (properties/flash2_sites.h).
//
// The external-variable form reaches eleven members through its references
// (by_name); the entropy form adds its balance in a group of its own, with
// every later statement one group up, its entropy calls, and no
// "Rig_mole_dens_liq". Option tests read through the walk's view and ignore
// letter case; no test registers anything.
#include "procedures/declarations.h"
#include "properties/flash2_sites.h"
#include "properties/property_types.h"

namespace qz::flash {
namespace {

using namespace qz::expr;

// The walk always emits the frame and then takes one of three ways out: the procedure-based block
// returns early, the rigorous block returns early, and the local block runs to the end. Entropy
// and the table must belong to the same form, because the entropy-only statements and the skipped
// liquid density equation are chosen by Entropy while their sites come from the table.
template <bool Entropy, class Model>
void TwoPhaseFlash(Model& m, EquationWalk& eq, const Flash2Table& sites) {
  auto& T = by_name::T(m);
  auto& P = by_name::P(m);
  auto& X = by_name::X(m);
  auto& Y = by_name::Y(m);
  auto& LF = by_name::LF(m);
  auto& VF = by_name::VF(m);
  auto& HL = by_name::HL(m);
  auto& HV = by_name::HV(m);
  auto& RHOV = by_name::RHOV(m);
  auto& MWV = by_name::MWV(m);
  auto& EFFTYPE = by_name::EFFTYPE(m);
  const YWValue& components = eq.Read(m.ComponentList);
  const YWValue& segments = eq.Read(m.SEGMENTS);
  // Handed to the calls that take the component list as their last argument; most of the local
  // property calls go without it.
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  // The entropy balance occupies group 3 when present, so the shared statements start at 4 there
  // and at 3 otherwise.
  const int g = Entropy ? 4 : 3;  // every group after the frame's

  auto site = [&](Flash2Statement s) -> const Site& { return sites[s]; };
  // The residual is written as one side minus the other, so the statement holds where it is zero.
  auto equation = [&](Flash2Statement s, int group, const Expr& residual) {
    Equation(eq, site(s), group, residual);
  };
  // Term functions for Sigma: the iterator is read through the walk and the name it stands on
  // picks the element, so the sums follow the same component set as the loops.
  auto yOf = [&](QZ_StringSetIter& c) { return At(Y, eq.Read(c)); };
  auto xOf = [&](QZ_StringSetIter& c) { return At(X, eq.Read(c)); };
  // Both phase-factor calls tie ZFACTOR to the routine's result; the
  // equation holds it at 1.
  auto phaseFactors = [&](Flash2Statement lf, Flash2Statement vf, Flash2Statement one) {
    Call<QZProc_PPHASEFAC>(eq, m, site(lf), g, 0, Args(LF, m.LFACTOR, m.ZFACTOR), 20);
    Call<QZProc_PPHASEFAC>(eq, m, site(vf), g, 0, Args(VF, m.VFACTOR, m.ZFACTOR), 20);
    equation(one, g, -1.0 + m.ZFACTOR);
  };
  // The procedure-based flash's phase factors: each phase's fractions and
  // its factor sum to 1, and the equation holds ZFACTOR at 1. The flash
  // routine answers a present phase's fractions normalised (factor 0), and
  // an absent phase's incipient fractions, whose shortfall is its factor;
  // the phase-factor calls alone, whose complementarity holds for every
  // factor of a phase at fraction 0, would leave an absent phase's factor
  // (and VFR) free here, where no balance ties it.
  auto lackingFactors = [&](Flash2Statement lf, Flash2Statement vf, Flash2Statement one) {
    // With a liquid whose fractions add up to 1, LFACTOR is 0. If the incipient fractions of an
    // absent liquid add up to 0.7, LFACTOR is 0.3.
    equation(lf, g, 1.0 - (m.LFACTOR + Sigma(components, xOf)));
    equation(vf, g, 1.0 - (m.VFACTOR + Sigma(components, yOf)));
    equation(one, g, -1.0 + m.ZFACTOR);
  };
  // H is the phase-weighted sum of the phase enthalpies: VF 0.25 with HV 40 and LF 0.75 with HL 20
  // give 10 + 15 = 25. The caller passes the statement because each block and branch has its own
  // row for this balance.
  auto enthalpyBalance = [&](Flash2Statement s) { equation(s, g, m.H - ((VF * HV) + (LF * HL))); };
  auto massDensity = [&](Flash2Statement s) {
    // States RHOL = RHOML / MWL. With RHOML 1000 and MWL 20 both terms are 2.5 when RHOL is 50.
    // The 0.05 stands on both sides, so it scales the residual without moving the solution.
    equation(s, g, ((0.05 * m.RHOML) / m.MWL) - (0.05 * m.RHOL));
  };

  // --- the frame ---
  equation(kPhaseFractions, 1, 1.0 - (VF + LF));
  // VFR equals VF while both factors are 0 and runs past the 0 to 1 range when a phase is absent:
  // VF 0 with VFACTOR 0.2 gives -0.2, and VF 1 with LFACTOR 0.3 gives 1.3.
  equation(kRequiredVF, 2, m.VFR - ((VF - m.VFACTOR) + m.LFACTOR));
  // The constexpr test keeps S, SV and SL out of the instantiations for the other forms, whose
  // models then need no such members.
  if constexpr (Entropy) equation(kEntrConstraint, 3, m.S - ((VF * m.SV) + (LF * m.SL)));

  // Every basis other than the two equation ones enters this block. The phase factors above the
  // basis tests and the property calls below them are added whichever procedure is chosen.
  if (!Is(eq, "Equation", m.FLASHBASIS) && !Is(eq, "SmoothEquation", m.FLASHBASIS)) {
    // --- the procedure-based flash ---
    lackingFactors(kProcEquilibrium3, kProcEquilibrium4, kProcEquilibrium5);
    const Over z{m.Z, components};
    const Over y{Y, components};
    const Over x{X, components};
    const Over sflowc{m.SFLOWC, segments};
    // H is an argument of this routine, so the branch adds no enthalpy balance. The routines of
    // the other three branches do not carry H, and each of those branches ties it with
    // enthalpyBalance.
    if (Is(eq, "ProcedurePH", m.FLASHBASIS)) {
      // Only "No" selects the plain routine; any other value takes the polymer one, whose
      // arguments insert ZMOMC, the segment flows and SMOMC directly after the feed fractions.
      if (Is(eq, "No", m.POLYMERPROP))
        Call<QZProc_PFLASHPH>(eq, m, site(kProcFlashPH), g, 0, Args(P, m.H, z, T, VF, y, x, HV, HL),
                              100, list);
      else
        Call<QZProc_PFLASHPHP>(eq, m, site(kProcFlashPHPol), g, 0,
                               Args(P, m.H, z, m.ZMOMC, sflowc, m.SMOMC, T, VF, y, x, HV, HL), 100,
                               list);
    } else if (Is(eq, "ProcedurePV", m.FLASHBASIS)) {
      // The routine below deals in HV and HL only, so this equation is what links H to its answer.
      enthalpyBalance(kProcEnthConstraintPV);
      if (Is(eq, "No", m.POLYMERPROP))
        Call<QZProc_PFLASHPV>(eq, m, site(kProcFlashPV), g, 0, Args(P, VF, z, T, y, x, HV, HL), 100,
                              list);
      else
        Call<QZProc_PFLASHPVP>(eq, m, site(kProcFlashPVPol), g, 0,
                               Args(P, VF, z, m.ZMOMC, sflowc, m.SMOMC, T, y, x, HV, HL), 100,
                               list);
    } else if (Is(eq, "ProcedureTV", m.FLASHBASIS)) {
      enthalpyBalance(kProcEnthConstraintTV);
      if (Is(eq, "No", m.POLYMERPROP))
        Call<QZProc_PFLASHTV>(eq, m, site(kProcFlashTV), g, 0, Args(T, VF, z, P, y, x, HV, HL), 100,
                              list);
      else
        Call<QZProc_PFLASHTVP>(eq, m, site(kProcFlashTVPol), g, 0,
                               Args(T, VF, z, m.ZMOMC, sflowc, m.SMOMC, P, y, x, HV, HL), 100,
                               list);
    } else if (Is(eq, "Procedure", m.FLASHBASIS)) {
      // In this branch T and P lead the arguments and VF comes after the fractions, not before
      // them as in the PH call. Keep the order when copying between branches.
      enthalpyBalance(kProcEnthConstraint);
      if (Is(eq, "No", m.POLYMERPROP))
        Call<QZProc_PFLASH>(eq, m, site(kProcFlash), g, 0, Args(T, P, z, y, x, VF, HV, HL), 100,
                            list);
      else
        Call<QZProc_PFLASHP_MOL>(eq, m, site(kProcFlashPol), g, 0,
                                 Args(T, P, z, m.ZMOMC, sflowc, m.SMOMC, y, x, VF, HV, HL), 100,
                                 list);
    }
    // The flash routines carry no densities, K values, molecular weights or entropies, so the
    // calls from here on supply them for every procedure basis.
    const Over k{m.K, components};
    if (Is(eq, "No", m.POLYMERPROP)) {
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, site(kProcDensMolLiq), g, 0, Args(T, P, x, m.RHOL), 0,
                                 list);
      Call<QZProc_PKVALUES>(eq, m, site(kProcKValues), g, 0, Args(T, P, x, y, k), 0, list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQ>(eq, m, site(kProcEntrMolLiq), g, 0, Args(T, P, x, m.SL), 0,
                                   list);
    } else {
      Call<QZProc_PDENS_MOL_LIQP>(eq, m, site(kProcDensMolLiqPol), g, 0,
                                  Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.RHOL), 0, list);
      // The polymer arguments sit between x and y here, whereas the plain K-value call has x and y
      // side by side.
      Call<QZProc_PKVALUESP_MOL>(eq, m, site(kProcKValuesPol), g, 0,
                                 Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, y, k), 0, list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQP>(eq, m, site(kProcEntrMolPol), g, 0,
                                    Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.SL), 0, list);
    }
    // The vapour calls take no polymer arguments, so they stand outside the POLYMERPROP branches
    // and are added once for both.
    Call<QZProc_PDENS_MOL_VAP>(eq, m, site(kProcDensMolVap), g, 0, Args(T, P, y, RHOV), 0, list);
    massDensity(kProcMoleDensLiq);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(kProcMWLiq), g, 0, Args(x, m.MWL), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(kProcMWVap), g, 0, Args(y, MWV), 0, list);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_VAP>(eq, m, site(kProcEntrMolVap), g, 0, Args(T, P, y, m.SV), 0, list);
    // Nothing below applies to a procedure basis: PROPMODE, EFFTYPE and PROPDAMPING are not read
    // on this path.
    return;
  }

  // --- the equation-based flash ---
  enthalpyBalance(kEnthConstraint);
  // One balance per component, all on the same site. With VF 0.4, y 0.5, LF 0.6 and x 0.25, the
  // feed fraction is 0.2 + 0.15 = 0.35. An empty list adds none.
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    equation(kCompConstraint, g, At(m.Z, i) - ((VF * At(Y, i)) + (LF * At(X, i))));
  }
  // The two sums are only set equal to each other; the component balances fix their level. With
  // feed fractions adding up to 1 and both phases present, the factors are 0 and each sum becomes
  // 1. With VF 0 the x sum is 1, and a y sum of 0.8 makes VFACTOR 0.2.
  equation(kEquilibrium2, g,
           (m.VFACTOR + Sigma(components, yOf)) - (m.LFACTOR + Sigma(components, xOf)));
  // The test at the top of the procedure block has already let only two bases through, so the else
  // branch is "SmoothEquation". That branch does not use ZFACTOR.
  if (Is(eq, "Equation", m.FLASHBASIS)) {
    phaseFactors(kEquilibrium3Call, kEquilibrium4Call, kEquilibrium5);
  } else {
    // The complementarity of each fraction and its phase factor, smoothed.
    equation(
        kEquilibrium3Smooth, g,
        m.LFACTOR - (0.5 * ((m.LFACTOR - LF) + Sqrt(Square(m.LFACTOR - LF) + m.FLASHSMOOTHTOL))));
    // Rearranged, this says VFACTOR * VF = FLASHSMOOTHTOL / 4 with a non-negative sum, and the
    // liquid equation above says the same for its pair. With a tolerance of 1e-6 and VF 0.5,
    // VFACTOR is 5e-7 instead of exactly 0. A positive tolerance also keeps the square root away
    // from zero, where it has no derivative.
    equation(
        kEquilibrium4Smooth, g,
        m.VFACTOR - (0.5 * ((m.VFACTOR - VF) + Sqrt(Square(m.VFACTOR - VF) + m.FLASHSMOOTHTOL))));
  }

  const Over y{Y, components};
  const Over x{X, components};
  // Any value other than "Rigorous" falls through to the local properties.
  if (Is(eq, "Rigorous", m.PROPMODE)) {
    // --- rigorous properties ---
    const Over eff{m.EFF, components};
    const Over resid{m.RESID, components};
    const Over sflowc{m.SFLOWC, segments};
    Call<QZProc_PENTH_MOL_VAP>(eq, m, site(kRigEnthMolVap), g, 0, Args(T, P, y, HV), 0, list);
    Call<QZProc_PDENS_MOL_VAP>(eq, m, site(kRigDensMolVap), g, 0, Args(T, P, y, RHOV), 0, list);
    // This guard has to agree with the entropy table, which has no row for the statement.
    if constexpr (!Entropy) massDensity(kRigMoleDensLiq);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(kRigMWLiq), g, 0, Args(x, m.MWL), 0, list);
    Call<QZProc_PMOLWEIGHT>(eq, m, site(kRigMWVap), g, 0, Args(y, MWV), 0, list);
    if constexpr (Entropy)
      Call<QZProc_PENTR_MOL_VAP>(eq, m, site(kRigEntrMolVap), g, 0, Args(T, P, y, m.SV), 0, list);
    // K appears in this block only on the polymer side; the plain equilibrium calls work from y, x
    // and the efficiencies without it.
    if (Is(eq, "No", m.POLYMERPROP)) {
      Call<QZProc_PENTH_MOL_LIQ>(eq, m, site(kRigEnthMolLiq), g, 0, Args(T, P, x, HL), 0, list);
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, site(kRigDensMolLiq), g, 0, Args(T, P, x, m.RHOL), 0, list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQ>(eq, m, site(kRigEntrMolLiq), g, 0, Args(T, P, x, m.SL), 0, list);
      if (Is(eq, "Vaporization", EFFTYPE))
        Call<QZProc_PYKX>(eq, m, site(kRigEquilibrium1a), g, 0,
                          Args(y, x, eff, 0.0, T, P, m.VALIDPHASES, resid), 0, list);
      else
        Call<QZProc_PYKX_MURPHREE>(
            eq, m, site(kRigEquilibrium1b), g, 0,
            Args(y, x, eff, 0.0, Over{m.YIN, components}, T, P, m.VALIDPHASES, resid), 0, list);
    } else {
      Call<QZProc_PENTH_MOL_LIQP>(eq, m, site(kRigEnthMolLiqPol), g, 0,
                                  Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, HL), 0, list);
      Call<QZProc_PDENS_MOL_LIQP>(eq, m, site(kRigDensMolLiqPol), g, 0,
                                  Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.RHOL), 0, list);
      if constexpr (Entropy)
        Call<QZProc_PENTR_MOL_LIQP>(eq, m, site(kRigEntrMolLiqPol), g, 0,
                                    Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.SL), 0, list);
      Call<QZProc_PKVALUESP_MOL>(eq, m, site(kRigKValuesPol), g, 0,
                                 Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, y, Over{m.K, components}),
                                 0, list);
      if (Is(eq, "Vaporization", EFFTYPE)) {
        Call<QZProc_PYKXP>(
            eq, m, site(kRigEquilibrium1aPol), g, 0,
            Args(y, x, eff, 0.0, T, P, m.ZMOMC, sflowc, m.SMOMC, m.VALIDPHASES, resid), 0, list);
      } else {
        // The polymer routine has no counterpart here for the incoming-vapour efficiency, so it is
        // written out as y = yin + eff * (K * x - yin). With yin 0.2, eff 0.5, K 2 and x 0.3, y is
        // 0.2 + 0.5 * 0.4 = 0.4. Efficiency 1 gives y = K * x, and 0 leaves y at yin. K comes from
        // the call just before.
        for (QZ_StringSetIter c(components); c.More(); c.Next()) {
          const char* i = eq.Read(c);
          equation(kRigEquilibrium1bPol, g,
                   At(Y, i) -
                       (At(m.YIN, i) + (At(m.EFF, i) * ((At(m.K, i) * At(X, i)) - At(m.YIN, i)))));
        }
      }
    }
    return;
  }

  // --- local properties ---
  const bool damped = !Is(eq, "Off", m.PROPDAMPING);
  // The site and the 1 or 0 argument both follow from damped and must change together. DSID,
  // passed here, is an argument of every local call that follows apart from the entropy ones.
  Call<QZProc_PFLASH2_PAR>(eq, m, site(damped ? kLocFlash2ParOn : kLocFlash2ParOff), g, 1,
                           Args(T, P, x, y, LF, Over{m.K, components}, HL, HV, m.RHOML, RHOV, m.MWL,
                                MWV, damped ? 1 : 0, m.DSID),
                           10, list);
  const bool vaporization = Is(eq, "Vaporization", EFFTYPE);
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    // One call per component, on its elements and its name; a component
    // whose elements are not all there has none.
    const char* i = eq.Read(c);
    auto* yi = Y.FindElement(i);
    auto* xi = X.FindElement(i);
    auto* effi = m.EFF.FindElement(i);
    auto* residi = m.RESID.FindElement(i);
    // Skipping affects this component alone; the loop goes on with the rest.
    if (yi == nullptr || xi == nullptr || effi == nullptr || residi == nullptr) continue;
    if (vaporization) {
      Call<QZProc_PYKXL>(eq, m, site(kLocEquilibrium1a), g, 0,
                         Args(*yi, *xi, *effi, 0.0, T, P, c, m.DSID, 1, *residi), 0, list);
    } else {
      // YIN is looked up only in this branch, so an absent YIN element does not cost a component
      // its "Vaporization" call.
      auto* yini = m.YIN.FindElement(i);
      if (yini == nullptr) continue;
      Call<QZProc_PYKX_MURPHREEL>(eq, m, site(kLocEquilibrium1b), g, 0,
                                  Args(*yi, *xi, *effi, 0.0, *yini, T, P, c, m.DSID, 1, *residi), 0,
                                  list);
    }
  }
  Call<QZProc_PENTH_MOL_VAPL>(eq, m, site(kLocEnthMolVap), g, 0, Args(T, P, y, m.DSID, HV), 0);
  Call<QZProc_PDENS_MOL_VAPL>(eq, m, site(kLocDensMolVap), g, 0, Args(T, P, m.DSID, RHOV), 0);
  Call<QZProc_PENTH_MOL_LIQL>(eq, m, site(kLocEnthMolLiq), g, 0, Args(T, x, m.DSID, 1, HL), 0);
  // Local properties give the liquid's mass density, not its molar one, so massDensity works the
  // other way round here: RHOML 800 and MWL 16 yield RHOL 50.
  Call<QZProc_PDENS_MASS_LIQL>(eq, m, site(kLocDensMassLiq), g, 0, Args(T, m.DSID, 1, m.RHOML), 0);
  Call<QZProc_PMOLWEIGHTL>(eq, m, site(kLocMWLiq), g, 0, Args(x, m.DSID, m.MWL), 0);
  massDensity(kLocMoleDensLiq);
  Call<QZProc_PMOLWEIGHTL>(eq, m, site(kLocMWVap), g, 0, Args(y, m.DSID, MWV), 0);
  Call<QZProc_PKVALUESL>(eq, m, site(kLocKValues), g, 0,
                         Args(T, P, m.DSID, 1, Over{m.K, components}), 0);
  // Each phase has a DSID of its own for entropy. The two parameter calls come first, and the
  // property calls then use the same DSIDs.
  if constexpr (Entropy) {
    Call<QZProc_PLIQ_ENTR_PAR>(eq, m, site(kLocEntrLiqPar), g, 1, Args(T, P, x, m.DSID_ENTR_LIQ), 5,
                               list);
    Call<QZProc_PVAP_ENTR_PAR>(eq, m, site(kLocEntrVapPar), g, 1, Args(T, P, y, m.DSID_ENTR_VAP), 5,
                               list);
    Call<QZProc_PENTR_MOL_VAPL>(eq, m, site(kLocEntrMolVap), g, 0,
                                Args(T, P, y, m.DSID_ENTR_VAP, m.SV), 0);
    Call<QZProc_PENTR_MOL_LIQL>(eq, m, site(kLocEntrMolLiq), g, 0,
                                Args(T, x, m.DSID_ENTR_LIQ, m.SL), 0);
  }
}

}  // namespace
}  // namespace qz::flash

void QZ_PROPS_FLASH2::Equations(qz::EquationWalk& eq) {
  qz::flash::TwoPhaseFlash<false>(*this, eq, qz::flash::kFlash2Sites);
}
// Shares the non-entropy instantiation logic with the base form; the model type and the table are
// what differ.
void QZ_PROPS_FLASH2_EXT::Equations(qz::EquationWalk& eq) {
  qz::flash::TwoPhaseFlash<false>(*this, eq, qz::flash::kFlash2ExtSites);
}
// The true argument goes with this table only, since the other two have no rows for the entropy
// statements.
void QZ_PROPS_FLASH2_ENTR::Equations(qz::EquationWalk& eq) {
  qz::flash::TwoPhaseFlash<true>(*this, eq, qz::flash::kFlash2EntrSites);
}
