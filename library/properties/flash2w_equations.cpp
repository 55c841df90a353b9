// The equations of the free-water flash and of its external-variable and
// entropy forms: the frame, then the equation-based flash with its rigorous
// or local properties, or the procedure-based flash alone, over each form's
// sites (properties/flash2w_sites.h).
//
// One walk serves the three forms: the external-variable form reaches
// fourteen members through its references (by_name) and registers its
// rigorous and procedure-based blocks in an order of its own, over the same
// statements; the entropy form adds its balance in group 3, puts
// MWW = MWL2 in group 4 and every later statement in group 5, and inserts
// its entropy calls. The water equations run over the water set, the
// list's member named by WATERID or none; "FW_Constraint" over the rest of
// the list. Option tests read through the walk's view and ignore letter
// case; no test registers anything.
#include <type_traits>

#include "frame/container_ops.h"
#include "procedures/declarations.h"
#include "properties/flash2w_sites.h"
#include "properties/property_types.h"

namespace qz::flash {
namespace {

using namespace qz::expr;

template <class M, class = void>
struct HasEntropy : std::false_type {};
template <class M>
struct HasEntropy<M, std::void_t<decltype(&M::S)>> : std::true_type {};
template <class M, class = void>
struct HasPolymer : std::false_type {};
template <class M>
struct HasPolymer<M, std::void_t<decltype(&M::POLYMERPROP)>> : std::true_type {};

template <class Model>
class FreeWaterWalk {
 public:
  static constexpr bool kEntropy = HasEntropy<Model>::value;
  static constexpr bool kPolymer = HasPolymer<Model>::value;
  static constexpr bool kExternal = qz::detail::OwnsExternals<Model>::value;

  FreeWaterWalk(Model& m, EquationWalk& eq, const FreeWaterTable& sites)
      : m(m),
        eq(eq),
        sites(sites),
        T(by_name::T(m)),
        P(by_name::P(m)),
        X1(by_name::X1(m)),
        X2(by_name::X2(m)),
        Y(by_name::Y(m)),
        LF1(by_name::LF1(m)),
        LF2(by_name::LF2(m)),
        VF(by_name::VF(m)),
        HL1(by_name::HL1(m)),
        HL2(by_name::HL2(m)),
        HV(by_name::HV(m)),
        RHOV(by_name::RHOV(m)),
        MWV(by_name::MWV(m)),
        EFFTYPE(by_name::EFFTYPE(m)),
        MWW(*m.m_globals.MWW),
        components(eq.Read(m.ComponentList)),
        sets(eq.Read(*m.m_globals.WATERID), components),
        list(&m.ComponentList) {}

  void Run() {
    // --- the frame ---
    Equation(kWPhaseFractions, 1, 1.0 - ((VF + LF1) + LF2));
    Equation(kWRequiredVF, 2, m.VFR - ((VF - m.VFACTOR) + (1000 * (m.L1FACTOR * m.L2FACTOR))));
    if constexpr (kEntropy)
      Equation(kWEntrConstraint, 3, m.S - (((VF * m.SV) + (LF1 * m.SL1)) + (LF2 * m.SL2)));
    Equation(kWMolarWeightWater, kEntropy ? 4 : 3, MWW - m.MWL2);

    if (!Is(eq, "Equation", m.FLASHBASIS) && !Is(eq, "SmoothEquation", m.FLASHBASIS)) {
      if constexpr (kExternal)
        ProcedureExt();
      else
        Procedure();
      return;
    }
    EquationBased();
    if (Is(eq, "Rigorous", m.PROPMODE)) {
      if constexpr (kExternal)
        RigorousExt();
      else
        Rigorous();
    } else {
      Local();
    }
  }

 private:
  // --- statements ---
  void Equation(FreeWaterStatement s, int group, const Expr& residual) {
    qz::Equation(eq, sites[s], group, residual);
  }
  template <class Proc, class Pass, class... Ctor>
  void Call(FreeWaterStatement s, int flag, const Pass& args, Ctor... ctor) {
    qz::Call<Proc>(eq, m, sites[s], g, flag, args, ctor...);
  }
  // The equation of statement s for the water component, if the list has it.
  template <class F>
  void ForWater(FreeWaterStatement s, F&& residual) {
    for (QZ_StringSetIter c(sets.water); c.More(); c.Next()) Equation(s, g, residual(eq.Read(c)));
  }
  void EnthalpyBalance(FreeWaterStatement s) {
    Equation(s, g, m.H - (((VF * HV) + (LF1 * HL1)) + (LF2 * HL2)));
  }
  void PhaseFactors(FreeWaterStatement l1, FreeWaterStatement l2, FreeWaterStatement v,
                    FreeWaterStatement one) {
    Call<QZProc_PPHASEFAC>(l1, 0, Args(LF1, m.L1FACTOR, m.ZFACTOR), 20);
    Call<QZProc_PPHASEFAC>(l2, 0, Args(LF2, m.L2FACTOR, m.ZFACTOR), 20);
    Call<QZProc_PPHASEFAC>(v, 0, Args(VF, m.VFACTOR, m.ZFACTOR), 20);
    Equation(one, g, -1.0 + m.ZFACTOR);
  }
  // The procedure-based flash's phase factors: each phase's fractions and
  // its factor sum to 1, and the equation holds ZFACTOR at 1. The flash
  // routine answers a present phase's fractions normalised (factor 0) and
  // an absent phase's incipient fractions, which lack its factor, as the
  // equation basis's balances have them; the phase-factor routine alone,
  // whose complementarity holds for every factor of a phase at fraction 0,
  // would leave an absent phase's factor free here, where no balance ties
  // it.
  void LackingFactors(FreeWaterStatement l1, FreeWaterStatement l2, FreeWaterStatement v,
                      FreeWaterStatement one) {
    const auto sum = [&](auto& fractions) {
      return Sigma(components, [&](QZ_StringSetIter& c) { return At(fractions, eq.Read(c)); });
    };
    Equation(l1, g, 1.0 - (m.L1FACTOR + sum(X1)));
    Equation(l2, g, 1.0 - (m.L2FACTOR + sum(X2)));
    Equation(v, g, 1.0 - (m.VFACTOR + sum(Y)));
    Equation(one, g, -1.0 + m.ZFACTOR);
  }
  // The molar densities from the mass densities: liquid 1 by its own molar
  // weight, liquid 2 by the water's.
  void MolarDensities(FreeWaterStatement liq1, FreeWaterStatement liq2) {
    Equation(liq1, g, ((0.05 * m.RHOML1) / m.MWL1) - (0.05 * m.RHOL1));
    Equation(liq2, g, ((0.05 * m.RHOML2) / MWW) - (0.05 * m.RHOL2));
  }
  Expr WaterVaporization(const char* i) { return ((m.EFF2 * m.K2W) * At(X2, i)) - At(Y, i); }
  Expr WaterMurphree(const char* i) {
    return At(Y, i) - (At(m.YIN, i) + (m.EFF2 * ((m.K2W * At(X2, i)) - At(m.YIN, i))));
  }
  // The water's equilibrium with the free water, by EFFTYPE.
  void WaterEquilibrium(FreeWaterStatement vaporization, FreeWaterStatement murphree,
                        bool isVaporization) {
    if (isVaporization)
      ForWater(vaporization, [&](const char* i) { return WaterVaporization(i); });
    else
      ForWater(murphree, [&](const char* i) { return WaterMurphree(i); });
  }
  // The organic liquid's equilibrium by the water routines, then the
  // water's with the free water.
  void RigorousEquilibria() {
    const bool vaporization = Is(eq, "Vaporization", EFFTYPE);
    if (vaporization)
      Call<QZProc_PYKX_WAT>(kWRigEquilibrium1a, 0, Args(y(), x1(), eff1(), T, P, resid()), 0, list);
    else
      Call<QZProc_PYKX_MURPHREE_WAT>(
          kWRigEquilibrium1b, 0, Args(y(), x1(), eff1(), Over{m.YIN, components}, T, P, resid()), 0,
          list);
    WaterEquilibrium(kWRigEquilibrium2a, kWRigEquilibrium2b, vaporization);
  }

  Over<qz::Array_S<QZ_MOLEFRACTION>> y() { return {Y, components}; }
  Over<qz::Array_S<QZ_MOLEFRACTION>> x1() { return {X1, components}; }
  Over<qz::Array_S<QZ_MOLEFRACTION>> x2() { return {X2, components}; }
  Over<qz::Array_S<QZ_MOLEFRACTION>> z() { return {m.Z, components}; }
  Over<qz::Array_S<QZ_POS_SMALL>> eff1() { return {m.EFF1, components}; }
  Over<qz::Array_S<QZ_NOTYPE>> resid() { return {m.RESID, components}; }
  Over<qz::Array_S<QZ_K_VALUE>> k1() { return {m.K1, components}; }
  auto sflowc() { return Over{m.SFLOWC, eq.Read(m.SEGMENTS)}; }

  // --- the equation-based flash ---
  void EquationBased() {
    EnthalpyBalance(kWEnthConstraint);
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      Equation(kWMoleFractions, g,
               At(m.Z, i) - (((VF * At(Y, i)) + (LF1 * At(X1, i))) + (LF2 * At(X2, i))));
    }
    auto yOf = [&](QZ_StringSetIter& c) { return At(Y, eq.Read(c)); };
    auto x1Of = [&](QZ_StringSetIter& c) { return At(X1, eq.Read(c)); };
    auto x2Of = [&](QZ_StringSetIter& c) { return At(X2, eq.Read(c)); };
    Equation(kWEquilibrium3, g,
             (m.VFACTOR + Sigma(components, yOf)) - (m.L1FACTOR + Sigma(components, x1Of)));
    Equation(kWEquilibrium4, g,
             (m.VFACTOR + Sigma(components, yOf)) - (m.L2FACTOR + Sigma(components, x2Of)));
    if (Is(eq, "Equation", m.FLASHBASIS)) {
      PhaseFactors(kWEquilibrium5Call, kWEquilibrium6Call, kWEquilibrium7Call, kWEquilibrium8);
    } else {
      auto smooth = [&](QZ_VarParam& factor, QZ_VarParam& fraction) {
        return factor -
               (0.5 * ((factor - fraction) + Sqrt(Square(factor - fraction) + m.FLASHSMOOTHTOL)));
      };
      Equation(kWEquilibrium5Smooth, g, smooth(m.L1FACTOR, LF1));
      Equation(kWEquilibrium6Smooth, g, smooth(m.L2FACTOR, LF2));
      Equation(kWEquilibrium7Smooth, g, smooth(m.VFACTOR, VF));
    }
    for (QZ_StringSetIter c(sets.others); c.More(); c.Next())
      Equation(kWFreeWater, g, EqualsZero(At(X2, eq.Read(c))));
  }

  // --- rigorous properties (the flash and its entropy form) ---
  void Rigorous() {
    Call<QZProc_PDENS_MOL_VAP>(kWRigDensMolVap, 0, Args(T, P, y(), RHOV), 0, list);
    MolarDensities(kWRigMoleDensLiq1, kWRigMoleDensLiq2);
    Call<QZProc_PMOLWEIGHT>(kWRigMWLiq1, 0, Args(x1(), m.MWL1), 0, list);
    Call<QZProc_PMOLWEIGHT>(kWRigMWVap, 0, Args(y(), MWV), 0, list);
    Call<QZProc_PENTH_MOL_VAP>(kWRigEnthMolVap, 0, Args(T, P, y(), HV), 0, list);
    Call<QZProc_PDENS_MOL_WAT>(kWRigDensMolLiq2, 0, Args(T, P, m.RHOL2), 0, list);
    Call<QZProc_PENTH_MOL_WAT>(kWRigEnthMolLiq2, 0, Args(T, P, HL2), 0, list);
    if constexpr (kEntropy) {
      Call<QZProc_PENTR_MOL_VAP>(kWRigEntrMolVap, 0, Args(T, P, y(), m.SV), 0, list);
      Call<QZProc_PENTR_MOL_WAT>(kWRigEntrMolLiq2, 0, Args(T, P, m.SL2), 0, list);
    }
    const bool vaporization = Is(eq, "Vaporization", EFFTYPE);
    if (Is(eq, "No", m.POLYMERPROP)) {
      Call<QZProc_PDENS_MOL_LIQ>(kWRigDensMolLiq1, 0, Args(T, P, x1(), m.RHOL1), 0, list);
      Call<QZProc_PENTH_MOL_LIQ>(kWRigEnthMolLiq1, 0, Args(T, P, x1(), HL1), 0, list);
      Call<QZProc_PKVALUES>(kWRigKValues1, 0, Args(T, P, x1(), y(), k1()), 0, list);
      Call<QZProc_PKVALUES_WAT>(kWRigKValues2, 0, Args(T, P, x1(), y(), m.K1W, m.K2W), 0, list);
      if constexpr (kEntropy)
        Call<QZProc_PENTR_MOL_LIQ>(kWRigEntrMolLiq1, 0, Args(T, P, x1(), m.SL1), 0, list);
      RigorousEquilibria();
      return;
    }
    const auto polymer = [&](auto&&... more) {
      return Args(T, P, x1(), m.ZMOMC, sflowc(), m.SMOMC, more...);
    };
    Call<QZProc_PDENS_MOL_LIQP>(kWRigDensMolLiq1Pol, 0, polymer(m.RHOL1), 0, list);
    Call<QZProc_PENTH_MOL_LIQP>(kWRigEnthMolLiq1Pol, 0, polymer(HL1), 0, list);
    Call<QZProc_PKVALUESP_MOL>(kWRigKValues1Pol, 0, polymer(y(), k1()), 0, list);
    Call<QZProc_PKVALUESP_WAT>(kWRigKValues2Pol, 0, polymer(y(), m.K1W, m.K2W), 0, list);
    if constexpr (kEntropy)
      Call<QZProc_PENTR_MOL_LIQP>(kWRigEntrMolLiq1Pol, 0, polymer(m.SL1), 0, list);
    if (vaporization) {
      for (QZ_StringSetIter c(components); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        Equation(kWRigEquilibrium1aPol, g, At(Y, i) - ((At(m.EFF1, i) * At(m.K1, i)) * At(X1, i)));
      }
      ForWater(kWRigEquilibrium2aPol,
               [&](const char* i) { return At(Y, i) - ((m.EFF2 * m.K2W) * At(X2, i)); });
    } else {
      for (QZ_StringSetIter c(components); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        Equation(kWRigEquilibrium1bPol, g,
                 At(Y, i) -
                     (At(m.YIN, i) + (At(m.EFF1, i) * ((At(m.K1, i) * At(X1, i)) - At(m.YIN, i)))));
      }
      ForWater(kWRigEquilibrium2bPol, [&](const char* i) { return WaterMurphree(i); });
    }
  }

  // --- rigorous properties of the external-variable form: the equilibria
  // first, no polymer forms ---
  void RigorousExt() {
    RigorousEquilibria();
    Call<QZProc_PDENS_MOL_VAP>(kWRigDensMolVap, 0, Args(T, P, y(), RHOV), 0, list);
    Call<QZProc_PDENS_MOL_LIQ>(kWRigDensMolLiq1, 0, Args(T, P, x1(), m.RHOL1), 0, list);
    Call<QZProc_PDENS_MOL_WAT>(kWRigDensMolLiq2, 0, Args(T, P, m.RHOL2), 0, list);
    MolarDensities(kWRigMoleDensLiq1, kWRigMoleDensLiq2);
    Call<QZProc_PMOLWEIGHT>(kWRigMWLiq1, 0, Args(x1(), m.MWL1), 0, list);
    Call<QZProc_PMOLWEIGHT>(kWRigMWVap, 0, Args(y(), MWV), 0, list);
    Call<QZProc_PENTH_MOL_VAP>(kWRigEnthMolVap, 0, Args(T, P, y(), HV), 0, list);
    Call<QZProc_PENTH_MOL_LIQ>(kWRigEnthMolLiq1, 0, Args(T, P, x1(), HL1), 0, list);
    Call<QZProc_PENTH_MOL_WAT>(kWRigEnthMolLiq2, 0, Args(T, P, HL2), 0, list);
    Call<QZProc_PKVALUES>(kWRigKValues1, 0, Args(T, P, x1(), y(), k1()), 0, list);
    Call<QZProc_PKVALUES_WAT>(kWRigKValues2, 0, Args(T, P, x1(), y(), m.K1W, m.K2W), 0, list);
  }

  // --- local properties (all three forms) ---
  void Local() {
    const bool vaporization = Is(eq, "Vaporization", EFFTYPE);
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      // One call per component, on its elements and its name; a component
      // whose elements are not all there has none.
      const char* i = eq.Read(c);
      auto* yi = Y.FindElement(i);
      auto* xi = X1.FindElement(i);
      auto* effi = m.EFF1.FindElement(i);
      auto* residi = m.RESID.FindElement(i);
      if (yi == nullptr || xi == nullptr || effi == nullptr || residi == nullptr) continue;
      if (vaporization) {
        Call<QZProc_PYKXL>(kWLocEquilibrium1a, 0,
                           Args(*yi, *xi, *effi, 0.0, T, P, c, m.DSID, 1, *residi), 0, list);
      } else {
        auto* yini = m.YIN.FindElement(i);
        if (yini == nullptr) continue;
        Call<QZProc_PYKX_MURPHREEL>(kWLocEquilibrium1b, 0,
                                    Args(*yi, *xi, *effi, 0.0, *yini, T, P, c, m.DSID, 1, *residi),
                                    0, list);
      }
    }
    WaterEquilibrium(kWLocEquilibrium2a, kWLocEquilibrium2b, vaporization);
    Call<QZProc_PFLASH2W_PAR>(kWLocFlash2wPar, 1,
                              Args(T, P, x1(), y(), LF1, LF2, k1(), m.K2W, HL1, HL2, HV, m.RHOML1,
                                   m.RHOML2, m.RHOL1, m.RHOL2, RHOV, m.MWL1, MWV, m.DSID),
                              10, list);
    Call<QZProc_PENTH_MOL_VAPL>(kWLocEnthMolVap, 0, Args(T, P, y(), m.DSID, HV), 0);
    Call<QZProc_PDENS_MOL_VAPL>(kWLocDensMolVap, 0, Args(T, P, m.DSID, RHOV), 0);
    Call<QZProc_PENTH_MOL_LIQL>(kWLocEnthMolLiq1, 0, Args(T, x1(), m.DSID, 1, HL1), 0);
    Call<QZProc_PDENS_MASS_LIQL>(kWLocDensMassLiq1, 0, Args(T, m.DSID, 1, m.RHOML1), 0);
    Call<QZProc_PMOLWEIGHTL>(kWLocMolewtLiq1, 0, Args(x1(), m.DSID, m.MWL1), 0);
    Equation(kWLocMoleDensLiq1, g, ((0.05 * m.RHOML1) / m.MWL1) - (0.05 * m.RHOL1));
    Call<QZProc_PENTH_MOL_WATL>(kWLocEnthMolLiq2, 0, Args(T, m.DSID, HL2), 0);
    Call<QZProc_PDENS_MASS_WATL>(kWLocDensMassLiq2, 0, Args(T, m.DSID, m.RHOML2), 0);
    Equation(kWLocMoleDensLiq2, g, ((0.05 * m.RHOML2) / MWW) - (0.05 * m.RHOL2));
    Call<QZProc_PMOLWEIGHTL>(kWLocMolewtVap, 0, Args(y(), m.DSID, MWV), 0);
    Call<QZProc_PKVALUESL>(kWLocKValues1, 0, Args(T, P, m.DSID, 1, k1()), 0);
    ForWater(kWLocK1W, [&](const char* i) { return m.K1W - At(m.K1, i); });
    Call<QZProc_PKVALUES_WATL>(kWLocKValues2, 0, Args(T, P, m.DSID, m.K2W), 0);
  }

  // The flash of FLASHBASIS, tested in the order PH, PV, TV, plain:
  // "Enth_constraint" unless the basis takes H, then the plain flash, or
  // the polymer flash, which takes ZMOMC, SFLOWC and SMOMC where the plain
  // one takes RIGOR. A basis of none of the four names registers nothing.
  void FlashOfBasis(bool plain) {
    if (Is(eq, "ProcedurePH", m.FLASHBASIS)) {
      if (plain)
        Call<QZProc_PFLASH3PH>(
            kWProcFlashPH, 0, Args(P, m.H, z(), m.RIGOR, T, VF, y(), x1(), x2(), LF2, HV, HL1, HL2),
            100, list);
      else if constexpr (kPolymer)
        Call<QZProc_PFLASH3PHP>(kWProcFlashPHPol, 0,
                                Args(P, m.H, z(), m.ZMOMC, sflowc(), m.SMOMC, T, VF, y(), x1(),
                                     x2(), LF2, HV, HL1, HL2),
                                100, list);
    } else if (Is(eq, "ProcedurePV", m.FLASHBASIS)) {
      EnthalpyBalance(kWProcEnthConstraintPV);
      if (plain)
        Call<QZProc_PFLASH3PV>(kWProcFlashPV, 0,
                               Args(P, VF, z(), m.RIGOR, T, y(), x1(), x2(), LF2, HV, HL1, HL2),
                               100, list);
      else if constexpr (kPolymer)
        Call<QZProc_PFLASH3PVP>(
            kWProcFlashPVPol, 0,
            Args(P, VF, z(), m.ZMOMC, sflowc(), m.SMOMC, T, y(), x1(), x2(), LF2, HV, HL1, HL2),
            100, list);
    } else if (Is(eq, "ProcedureTV", m.FLASHBASIS)) {
      EnthalpyBalance(kWProcEnthConstraintTV);
      if (plain)
        Call<QZProc_PFLASH3TV>(kWProcFlashTV, 0,
                               Args(T, VF, z(), m.RIGOR, P, y(), x1(), x2(), LF2, HV, HL1, HL2),
                               100, list);
      else if constexpr (kPolymer)
        Call<QZProc_PFLASH3TVP>(
            kWProcFlashTVPol, 0,
            Args(T, VF, z(), m.ZMOMC, sflowc(), m.SMOMC, P, y(), x1(), x2(), LF2, HV, HL1, HL2),
            100, list);
    } else if (Is(eq, "Procedure", m.FLASHBASIS)) {
      EnthalpyBalance(kWProcEnthConstraint);
      if (plain)
        Call<QZProc_PFLASH3>(kWProcFlash, 0,
                             Args(T, P, z(), m.RIGOR, y(), x1(), x2(), VF, LF2, HV, HL1, HL2), 100,
                             list);
      else if constexpr (kPolymer)
        Call<QZProc_PFLASH3P_MOL>(
            kWProcFlashPol, 0,
            Args(T, P, z(), m.ZMOMC, sflowc(), m.SMOMC, y(), x1(), x2(), VF, LF2, HV, HL1, HL2),
            100, list);
    }
  }

  // --- the procedure-based flash (the flash and its entropy form) ---
  void Procedure() {
    LackingFactors(kWProcEquilibrium5, kWProcEquilibrium6, kWProcEquilibrium7, kWProcEquilibrium8);
    const bool plain = Is(eq, "No", m.POLYMERPROP);
    FlashOfBasis(plain);
    Call<QZProc_PDENS_MOL_VAP>(kWProcDensMolVap, 0, Args(T, P, y(), RHOV), 0, list);
    Call<QZProc_PDENS_MOL_WAT>(kWProcDensMolLiq2, 0, Args(T, P, m.RHOL2), 0, list);
    MolarDensities(kWProcMoleDensLiq1, kWProcMoleDensLiq2);
    Call<QZProc_PMOLWEIGHT>(kWProcMWLiq1, 0, Args(x1(), m.MWL1), 0, list);
    Call<QZProc_PMOLWEIGHT>(kWProcMWVap, 0, Args(y(), MWV), 0, list);
    if constexpr (kEntropy) {
      Call<QZProc_PENTR_MOL_VAP>(kWProcEntrMolVap, 0, Args(T, P, y(), m.SV), 0, list);
      Call<QZProc_PENTR_MOL_WAT>(kWProcEntrMolLiq2, 0, Args(T, P, m.SL2), 0, list);
    }
    if (plain) {
      Call<QZProc_PDENS_MOL_LIQ>(kWProcDensMolLiq1, 0, Args(T, P, x1(), m.RHOL1), 0, list);
      Call<QZProc_PKVALUES>(kWProcKValues1, 0, Args(T, P, x1(), y(), k1()), 0, list);
      Call<QZProc_PKVALUES_WAT>(kWProcKValues2, 0, Args(T, P, x1(), y(), m.K1W, m.K2W), 0, list);
      if constexpr (kEntropy)
        Call<QZProc_PENTR_MOL_LIQ>(kWProcEntrMolLiq1, 0, Args(T, P, x1(), m.SL1), 0, list);
    } else {
      const auto polymer = [&](auto&&... more) {
        return Args(T, P, x1(), m.ZMOMC, sflowc(), m.SMOMC, more...);
      };
      Call<QZProc_PDENS_MOL_LIQP>(kWProcDensMolLiq1Pol, 0, polymer(m.RHOL1), 0, list);
      Call<QZProc_PKVALUESP_MOL>(kWProcKValues1Pol, 0, polymer(y(), k1()), 0, list);
      Call<QZProc_PKVALUESP_WAT>(kWProcKValues2Pol, 0, polymer(y(), m.K1W, m.K2W), 0, list);
      if constexpr (kEntropy)
        Call<QZProc_PENTR_MOL_LIQP>(kWProcEntrMolLiq1Pol, 0, polymer(m.SL1), 0, list);
    }
  }

  // --- the procedure-based flash of the external-variable form: plain
  // flashes only, its own order ---
  void ProcedureExt() {
    LackingFactors(kWProcEquilibrium5, kWProcEquilibrium6, kWProcEquilibrium7, kWProcEquilibrium8);
    FlashOfBasis(true);
    Call<QZProc_PDENS_MOL_VAP>(kWProcDensMolVap, 0, Args(T, P, y(), RHOV), 0, list);
    Call<QZProc_PDENS_MOL_LIQ>(kWProcDensMolLiq1, 0, Args(T, P, x1(), m.RHOL1), 0, list);
    Call<QZProc_PDENS_MOL_WAT>(kWProcDensMolLiq2, 0, Args(T, P, m.RHOL2), 0, list);
    MolarDensities(kWProcMoleDensLiq1, kWProcMoleDensLiq2);
    Call<QZProc_PMOLWEIGHT>(kWProcMWLiq1, 0, Args(x1(), m.MWL1), 0, list);
    Call<QZProc_PMOLWEIGHT>(kWProcMWVap, 0, Args(y(), MWV), 0, list);
    Call<QZProc_PKVALUES>(kWProcKValues1, 0, Args(T, P, x1(), y(), k1()), 0, list);
    Call<QZProc_PKVALUES_WAT>(kWProcKValues2, 0, Args(T, P, x1(), y(), m.K1W, m.K2W), 0, list);
  }

  Model& m;
  EquationWalk& eq;
  const FreeWaterTable& sites;
  decltype(by_name::T(std::declval<Model&>())) T;
  decltype(by_name::P(std::declval<Model&>())) P;
  decltype(by_name::X1(std::declval<Model&>())) X1;
  decltype(by_name::X2(std::declval<Model&>())) X2;
  decltype(by_name::Y(std::declval<Model&>())) Y;
  decltype(by_name::LF1(std::declval<Model&>())) LF1;
  decltype(by_name::LF2(std::declval<Model&>())) LF2;
  decltype(by_name::VF(std::declval<Model&>())) VF;
  decltype(by_name::HL1(std::declval<Model&>())) HL1;
  decltype(by_name::HL2(std::declval<Model&>())) HL2;
  decltype(by_name::HV(std::declval<Model&>())) HV;
  decltype(by_name::RHOV(std::declval<Model&>())) RHOV;
  decltype(by_name::MWV(std::declval<Model&>())) MWV;
  decltype(by_name::EFFTYPE(std::declval<Model&>())) EFFTYPE;
  QZ_REALPARAMETER& MWW;
  const QZ_SetValue& components;
  WaterSets sets;  // kept until the walk's last statement over them
  QZ_COMPONENTLISTNAME* list;
  const int g = kEntropy ? 5 : 4;  // every group after the frame's
};

}  // namespace
}  // namespace qz::flash

void QZ_PROPS_FLASH2W::Equations(qz::EquationWalk& eq) {
  qz::flash::FreeWaterWalk<QZ_PROPS_FLASH2W>(*this, eq, qz::flash::kFlash2wSites).Run();
}
void QZ_PROPS_FLASH2W_EXT::Equations(qz::EquationWalk& eq) {
  qz::flash::FreeWaterWalk<QZ_PROPS_FLASH2W_EXT>(*this, eq, qz::flash::kFlash2wExtSites).Run();
}
void QZ_PROPS_FLASH2W_ENTR::Equations(qz::EquationWalk& eq) {
  qz::flash::FreeWaterWalk<QZ_PROPS_FLASH2W_ENTR>(*this, eq, qz::flash::kFlash2wEntrSites).Run();
}
