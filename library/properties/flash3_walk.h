// The blocks of the three-phase flashes' equation walks that the plain
// form, its entropy form and the external-variable form walk alike (the
// frame, the equation-based flash, the local properties), with the
// statements their other blocks share (phase factors, the key-component
// parameter call, the enthalpy balance, the mass densities, the
// key-component flashes of the procedure bases, the rigorous equilibria).
// The four-phase polymer flash takes the parameter call and the local
// equilibria of a component. Each form walks them over its own sites
// (flash3_sites.h, flash3_ext_sites.h, flash4_sites.h); members an
// external-variable form reaches through its references are taken by name
// (by_name), so one walk serves every form. Option tests read through the
// walk's view and ignore letter case; no test registers anything.
//
// The key-component argument passes KEYCOMPSA over {"0"} + KEYCOMPS: the
// set is built once per call site and lives until the call has passed its
// arguments; only the elements KEYCOMPSA holds are passed, and counted.
#pragma once

#include "procedures/declarations.h"
#include "properties/flash3_sites.h"
#include "properties/property_types.h"

namespace qz::by_name {
QZ_MEMBER_BY_NAME(MWL1)
QZ_MEMBER_BY_NAME(MWL2)
QZ_MEMBER_BY_NAME(RHOL1)
QZ_MEMBER_BY_NAME(RHOL2)
QZ_MEMBER_BY_NAME(RHOML1)
}  // namespace qz::by_name

namespace qz::flash {

// The key-component parameter call ("Loc_flash3_par") of a three- or
// four-phase flash in `group`: damping 0 when PROPDAMPING is "Off", else 1,
// each at its own site.
template <class Model>
void KeyComponentParameterCall(EquationWalk& eq, Model& m, const Site& off, const Site& on,
                               int group) {
  const YWValue& components = eq.Read(m.ComponentList);
  const bool damped = !Is(eq, "Off", m.PROPDAMPING);
  const QZ_StrSetValue keys = KeyComponentSet(eq.Read(m.KEYCOMPS));
  Call<QZProc_PFLASH3KC_PAR>(
      eq, m, damped ? on : off, group, 1,
      Args(by_name::T(m), by_name::P(m), Over{by_name::X1(m), components},
           Over{by_name::X2(m), components}, Over{by_name::Y(m), components}, by_name::LF1(m),
           by_name::LF2(m), Over{m.K1, components}, Over{m.K2, components}, by_name::HL1(m),
           by_name::HL2(m), by_name::HV(m), by_name::RHOML1(m), m.RHOML2, by_name::RHOL1(m),
           by_name::RHOL2(m), by_name::RHOV(m), by_name::MWL1(m), by_name::MWL2(m), by_name::MWV(m),
           damped ? 1 : 0, m.LIQIDMETHOD, Over{m.KEYCOMPSA, keys}, m.DSID, m.LOCK1, m.LOCK2),
      25, &m.ComponentList);
}

// The local equilibrium of the loop's component with liquid 1, then
// liquid 2, on its elements and its name, in `group`: by vaporization
// efficiency, or Murphree's with YIN; nothing for a component whose
// elements are not all there.
template <class Model>
void LocalEquilibriumPair(EquationWalk& eq, Model& m, const Site& liquid1, const Site& liquid2,
                          int group, QZ_StringSetIter& c, bool murphree) {
  const char* i = eq.Read(c);
  auto* yi = by_name::Y(m).FindElement(i);
  auto* x1i = by_name::X1(m).FindElement(i);
  auto* x2i = by_name::X2(m).FindElement(i);
  auto* eff1i = m.EFF1.FindElement(i);
  auto* eff2i = m.EFF2.FindElement(i);
  auto* residi = m.RESID.FindElement(i);
  auto* yini = m.YIN.FindElement(i);
  if (yi == nullptr || x1i == nullptr || x2i == nullptr || eff1i == nullptr || eff2i == nullptr ||
      residi == nullptr || (murphree && yini == nullptr))
    return;
  auto& T = by_name::T(m);
  auto& P = by_name::P(m);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  if (murphree) {
    Call<QZProc_PYKX_MURPHREEL>(
        eq, m, liquid1, group, 0,
        Args(*yi, *x1i, *eff1i, m.LOCK1, *yini, T, P, c, m.DSID, 1, *residi), 0, list);
    Call<QZProc_PYKX_MURPHREEL>(
        eq, m, liquid2, group, 0,
        Args(*yi, *x2i, *eff2i, m.LOCK2, *yini, T, P, c, m.DSID, 2, *residi), 0, list);
    return;
  }
  Call<QZProc_PYKXL>(eq, m, liquid1, group, 0,
                     Args(*yi, *x1i, *eff1i, m.LOCK1, T, P, c, m.DSID, 1, *residi), 0, list);
  Call<QZProc_PYKXL>(eq, m, liquid2, group, 0,
                     Args(*yi, *x2i, *eff2i, m.LOCK2, T, P, c, m.DSID, 2, *residi), 0, list);
}

template <bool Entropy, class Model>
class ThreePhaseWalk {
 public:
  using Fractions = Array_S<QZ_MOLEFRACTION>;

  ThreePhaseWalk(Model& model, EquationWalk& walk, const Flash3Table& table)
      : m(model),
        eq(walk),
        sites(table),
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
        components(eq.Read(m.ComponentList)),
        list(&m.ComponentList),
        c_y{Y, components},
        c_x1{X1, components},
        c_x2{X2, components},
        c_z{m.Z, components},
        c_k1{m.K1, components},
        c_k2{m.K2, components} {}

  // Every group after the frame's.
  static constexpr int g = Entropy ? 4 : 3;

  const Site& site(Flash3Statement s) const { return sites[s]; }
  void equation(Flash3Statement s, int group, const expr::Expr& residual) {
    Equation(eq, site(s), group, residual);
  }
  template <class Proc, class Pass, class... Ctor>
  void call(Flash3Statement s, int flag, const Pass& args, Ctor... ctor) {
    Call<Proc>(eq, m, site(s), g, flag, args, ctor...);
  }

  bool EquationBasis() const {
    return Is(eq, "Equation", m.FLASHBASIS) || Is(eq, "SmoothEquation", m.FLASHBASIS);
  }

  void EnthalpyBalance(Flash3Statement s) {
    using namespace expr;
    equation(s, g, m.H - (((VF * HV) + (LF1 * HL1)) + (LF2 * HL2)));
  }
  void MassDensity(Flash3Statement s, QZ_VarParam& rhoml, QZ_VarParam& mwl, QZ_VarParam& rhol) {
    using namespace expr;
    equation(s, g, ((0.05 * rhoml) / mwl) - (0.05 * rhol));
  }
  // The three phase factors tie ZFACTOR to the routine's result; the
  // equation holds it at 1.
  void PhaseFactors(Flash3Statement l1, Flash3Statement l2, Flash3Statement v,
                    Flash3Statement one) {
    using namespace expr;
    call<QZProc_PPHASEFAC>(l1, 0, Args(LF1, m.L1FACTOR, m.ZFACTOR), 20);
    call<QZProc_PPHASEFAC>(l2, 0, Args(LF2, m.L2FACTOR, m.ZFACTOR), 20);
    call<QZProc_PPHASEFAC>(v, 0, Args(VF, m.VFACTOR, m.ZFACTOR), 20);
    equation(one, g, -1.0 + m.ZFACTOR);
  }
  // The procedure-based flash's phase factors: each phase's fractions and
  // its factor sum to 1, and the equation holds ZFACTOR at 1. The flash
  // routine answers a present phase's fractions normalised (factor 0) and
  // an absent phase's incipient fractions, which lack its factor (a second
  // liquid the stability test rejects: X1's, factor 0); the phase-factor
  // calls alone, whose complementarity holds for every factor of a phase
  // at fraction 0, would leave an absent phase's factor free here, where no
  // balance ties it.
  void LackingFactors(Flash3Statement l1, Flash3Statement l2, Flash3Statement v,
                      Flash3Statement one) {
    using namespace expr;
    const auto sum = [&](auto& fractions) {
      return Sigma(components, [&](QZ_StringSetIter& c) { return At(fractions, eq.Read(c)); });
    };
    equation(l1, g, 1.0 - (m.L1FACTOR + sum(X1)));
    equation(l2, g, 1.0 - (m.L2FACTOR + sum(X2)));
    equation(v, g, 1.0 - (m.VFACTOR + sum(Y)));
    equation(one, g, -1.0 + m.ZFACTOR);
  }
  // The key-component parameter call: damping 0 when PROPDAMPING is "Off",
  // else 1, each with its own site.
  void KeyComponentParameters(Flash3Statement off, Flash3Statement on) {
    KeyComponentParameterCall(eq, m, site(off), site(on), g);
  }

  // The flash routine of a procedure basis with key components, after the
  // enthalpy balance where the basis does not give the enthalpy; nothing
  // for any other basis.
  void KeyComponentFlash() {
    const QZ_StrSetValue keys = KeyComponentSet(eq.Read(m.KEYCOMPS));
    const Over kc{m.KEYCOMPSA, keys};
    if (Is(eq, "ProcedurePH", m.FLASHBASIS)) {
      call<QZProc_PFLASH3PHKC>(
          k3ProcFlashPHKC, 0,
          Args(P, m.H, c_z, m.RIGOR, m.LIQIDMETHOD, kc, T, VF, c_y, c_x1, c_x2, LF2, HV, HL1, HL2),
          100, list);
    } else if (Is(eq, "ProcedurePV", m.FLASHBASIS)) {
      EnthalpyBalance(k3ProcEnthConstraintPV);
      call<QZProc_PFLASH3PVKC>(
          k3ProcFlashPVKC, 0,
          Args(P, VF, c_z, m.RIGOR, m.LIQIDMETHOD, kc, T, c_y, c_x1, c_x2, LF2, HV, HL1, HL2), 100,
          list);
    } else if (Is(eq, "ProcedureTV", m.FLASHBASIS)) {
      EnthalpyBalance(k3ProcEnthConstraintTV);
      call<QZProc_PFLASH3TVKC>(
          k3ProcFlashTVKC, 0,
          Args(T, VF, c_z, m.RIGOR, m.LIQIDMETHOD, kc, P, c_y, c_x1, c_x2, LF2, HV, HL1, HL2), 100,
          list);
    } else if (Is(eq, "Procedure", m.FLASHBASIS)) {
      EnthalpyBalance(k3ProcEnthConstraint);
      call<QZProc_PFLASH3KC>(
          k3ProcFlashKC, 0,
          Args(T, P, c_z, m.RIGOR, m.LIQIDMETHOD, kc, c_y, c_x1, c_x2, VF, LF2, HV, HL1, HL2), 100,
          list);
    }
  }

  // The rigorous equilibrium of each liquid over the whole list: by
  // vaporization efficiency, else Murphree's with YIN.
  void RigorousEquilibria() {
    const Over c_eff1{m.EFF1, components};
    const Over c_eff2{m.EFF2, components};
    const Over c_yin{m.YIN, components};
    const Over c_resid{m.RESID, components};
    if (Is(eq, "Vaporization", EFFTYPE)) {
      call<QZProc_PYKX>(k3RigEquilibrium1a, 0,
                        Args(c_y, c_x1, c_eff1, m.LOCK1, T, P, m.VALIDPHASES, c_resid), 0, list);
      call<QZProc_PYKX>(k3RigEquilibrium2a, 0,
                        Args(c_y, c_x2, c_eff2, m.LOCK2, T, P, m.VALIDPHASES, c_resid), 0, list);
    } else {
      call<QZProc_PYKX_MURPHREE>(
          k3RigEquilibrium1b, 0,
          Args(c_y, c_x1, c_eff1, m.LOCK1, c_yin, T, P, m.VALIDPHASES, c_resid), 0, list);
      call<QZProc_PYKX_MURPHREE>(
          k3RigEquilibrium2b, 0,
          Args(c_y, c_x2, c_eff2, m.LOCK2, c_yin, T, P, m.VALIDPHASES, c_resid), 0, list);
    }
  }

  // The phase fractions, the wide vapour fraction and the entropy balance.
  void Frame() {
    using namespace expr;
    equation(k3PhaseFractions, 1, 1.0 - ((VF + LF1) + LF2));
    equation(k3RequiredVF, 2, m.VFR - ((VF - m.VFACTOR) + (1000 * (m.L1FACTOR * m.L2FACTOR))));
    if constexpr (Entropy)
      equation(k3EntrConstraint, 3, m.S - (((VF * m.SV) + (LF1 * m.SL1)) + (LF2 * m.SL2)));
  }

  // The balances and the phase relations of the equation-based flash, up
  // to its property block.
  void EquationBased() {
    using namespace expr;
    auto yOf = [&](QZ_StringSetIter& c) { return At(Y, eq.Read(c)); };
    auto x1Of = [&](QZ_StringSetIter& c) { return At(X1, eq.Read(c)); };
    auto x2Of = [&](QZ_StringSetIter& c) { return At(X2, eq.Read(c)); };
    EnthalpyBalance(k3EnthConstraint);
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
      PhaseFactors(k3Equilibrium5Call, k3Equilibrium6Call, k3Equilibrium7Call, k3Equilibrium8);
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
  }

  // The local properties: the key-component parameter call, the
  // equilibrium of each component with each liquid, the phases' properties.
  void Local() {
    KeyComponentParameters(k3LocFlash3ParOff, k3LocFlash3ParOn);
    // Per component, liquid 1 then liquid 2.
    const bool murphree = !Is(eq, "Vaporization", EFFTYPE);
    const Flash3Statement liquid1 = murphree ? k3LocEquilibrium1b : k3LocEquilibrium1a;
    const Flash3Statement liquid2 = murphree ? k3LocEquilibrium2b : k3LocEquilibrium2a;
    for (QZ_StringSetIter c(components); c.More(); c.Next())
      LocalEquilibriumPair(eq, m, site(liquid1), site(liquid2), g, c, murphree);
    if constexpr (Entropy) {
      call<QZProc_PLIQ_ENTR_PAR>(k3LocEntrLiq1Par, 1, Args(T, P, c_x1, m.DSID_ENTR_LIQ1), 5, list);
      call<QZProc_PLIQ_ENTR_PAR>(k3LocEntrLiq2Par, 1, Args(T, P, c_x2, m.DSID_ENTR_LIQ2), 5, list);
      call<QZProc_PVAP_ENTR_PAR>(k3LocEntrVapPar, 1, Args(T, P, c_y, m.DSID_ENTR_VAP), 5, list);
    }
    call<QZProc_PENTH_MOL_VAPL>(k3LocEnthMolVap, 0, Args(T, P, c_y, m.DSID, HV), 0);
    if constexpr (Entropy)
      call<QZProc_PENTR_MOL_VAPL>(k3LocEntrMolVap, 0, Args(T, P, c_y, m.DSID_ENTR_VAP, m.SV), 0);
    call<QZProc_PDENS_MOL_VAPL>(k3LocDensMolVap, 0, Args(T, P, m.DSID, RHOV), 0);
    call<QZProc_PENTH_MOL_LIQL>(k3LocEnthMolLiq1, 0, Args(T, c_x1, m.DSID, 1, HL1), 0);
    if constexpr (Entropy)
      call<QZProc_PENTR_MOL_LIQL>(k3LocEntrMolLiq1, 0, Args(T, c_x1, m.DSID_ENTR_LIQ1, m.SL1), 0);
    call<QZProc_PDENS_MASS_LIQL>(k3LocDensMassLiq1, 0, Args(T, m.DSID, 1, m.RHOML1), 0);
    call<QZProc_PMOLWEIGHTL>(k3LocMWLiq1, 0, Args(c_x1, m.DSID, m.MWL1), 0);
    MassDensity(k3LocMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
    call<QZProc_PENTH_MOL_LIQL>(k3LocEnthMolLiq2, 0, Args(T, c_x2, m.DSID, 2, HL2), 0);
    if constexpr (Entropy)
      call<QZProc_PENTR_MOL_LIQL>(k3LocEntrMolLiq2, 0, Args(T, c_x2, m.DSID_ENTR_LIQ2, m.SL2), 0);
    call<QZProc_PDENS_MASS_LIQL>(k3LocDensMassLiq2, 0, Args(T, m.DSID, 2, m.RHOML2), 0);
    call<QZProc_PMOLWEIGHTL>(k3LocMWLiq2, 0, Args(c_x2, m.DSID, m.MWL2), 0);
    MassDensity(k3LocMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
    call<QZProc_PMOLWEIGHTL>(k3LocMWVap, 0, Args(c_y, m.DSID, MWV), 0);
    call<QZProc_PKVALUESL>(k3LocKValues1, 0, Args(T, P, m.DSID, 1, c_k1), 0);
    call<QZProc_PKVALUESL>(k3LocKValues2, 0, Args(T, P, m.DSID, 2, c_k2), 0);
  }

  Model& m;
  EquationWalk& eq;
  const Flash3Table& sites;
  QZ_TEMPERATURE& T;
  QZ_PRESSURE& P;
  Fractions& X1;
  Fractions& X2;
  Fractions& Y;
  QZ_LIQFRACTION& LF1;
  QZ_LIQFRACTION& LF2;
  QZ_VAPFRACTION& VF;
  QZ_ENTH_MOL_LIQ& HL1;
  QZ_ENTH_MOL_LIQ& HL2;
  QZ_ENTH_MOL_VAP& HV;
  QZ_DENS_MOL_VAP& RHOV;
  QZ_MOLWEIGHT& MWV;
  QZ_EFFICTYPE& EFFTYPE;
  const YWValue& components;
  QZ_COMPONENTLISTNAME* list;
  const Over<Fractions> c_y;
  const Over<Fractions> c_x1;
  const Over<Fractions> c_x2;
  const Over<Fractions> c_z;
  const Over<Array_S<QZ_K_VALUE>> c_k1;
  const Over<Array_S<QZ_K_VALUE>> c_k2;
};

}  // namespace qz::flash
