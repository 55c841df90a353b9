// The equations of the single-phase and point property sub-models: one walk
// per family, in the order both views make the calls.
//
//   - vapour: the branch's calls in G + 1, the molecular weight in G + 2;
//     its entropy form adds its own calls after them, in its own group;
//   - liquid, the holder's liquid and the liquid entropy form: one walk
//     over the member access and the entropy calls, everything in G + 1,
//     with the unscaled density relation RHOM / MW - RHO;
//   - solid: three calls in three groups, no option test;
//   - mixture entropy: the branch VALIDPHASES names, its phase entropies
//     and the mixing rule, in G + 1;
//   - bubble and dew points: the equilibrium of each component (G + 1),
//     the sum of the computed phase's fractions (G + 2), the calls and the
//     scaled density relation (G + 3).
// Option tests read through the walk's view and ignore letter case; the
// calls' keys are each class's, as data.
#include <type_traits>

#include "procedures/declarations.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"

namespace qz::flash {
namespace {

using namespace qz::expr;

// Rigorous mode: PROPMODE is "Rigorous" in any letter case.
template <class Model>
bool Rigorous(const EquationWalk& eq, const Model& m) {
  return Is(eq, "Rigorous", m.PROPMODE);
}

// --- vapour ----------------------------------------------------------------------

void Vapour(QZ_PROPS_VAPOR& m, EquationWalk& eq) {
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over y{m.Y, components};
  if (!Rigorous(eq, m)) {
    eq.Call<QZProc_PVAPOR_PAR>(m, "Loc_vapor_par", 1, 126418688, 1, Args(m.T, m.P, y, m.DSID), 5,
                               list);
    eq.Call<QZProc_PENTH_MOL_VAPL>(m, "Loc_enth_mol_vap", 1, 126419072, 0,
                                   Args(m.T, m.P, y, m.DSID, m.H), 0);
    eq.Call<QZProc_PDENS_MOL_VAPL>(m, "Loc_dens_mol_vap", 1, 126418368, 0,
                                   Args(m.T, m.P, m.DSID, m.RHO), 0);
  } else if (!Is(eq, "No", m.POLYMERPROP)) {
    const Over sflowc{m.SFLOWC, eq.Read(m.SEGMENTS)};
    eq.Call<QZProc_PENTH_MOL_VAPP>(m, "QZ_Eqn3", 1, 126418624, 0,
                                   Args(m.T, m.P, y, m.ZMOMC, sflowc, m.SMOMC, m.H), 0, list);
    eq.Call<QZProc_PDENS_MOL_VAPP>(m, "QZ_Eqn4", 1, 126418944, 0,
                                   Args(m.T, m.P, y, m.ZMOMC, sflowc, m.SMOMC, m.RHO), 0, list);
  } else {
    eq.Call<QZProc_PENTH_MOL_VAP>(m, "Rig_enth_mol_vap", 1, 126418432, 0, Args(m.T, m.P, y, m.H),
                                  0, list);
    eq.Call<QZProc_PDENS_MOL_VAP>(m, "Rig_dens_mol_vap", 1, 126417728, 0,
                                  Args(m.T, m.P, y, m.RHO), 0, list);
  }
  eq.Call<QZProc_PMOLWEIGHT>(m, "Rig_molweight", 2, 126419520, 0, Args(y, m.MW), 0, list);
}

// The entropy form's own calls, after the vapour's (the kit runs the base's
// walk first, with its own group base); POLYMERPROP is not looked at.
void VapourEntropy(QZ_PROPS_VAP_ENTR& m, EquationWalk& eq) {
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over y{m.Y, components};
  if (Rigorous(eq, m)) {
    eq.Call<QZProc_PENTR_MOL_VAP>(m, "Rig_entr_mol_vap", 1, 126420608, 0, Args(m.T, m.P, y, m.S),
                                  0, list);
  } else {
    eq.Call<QZProc_PVAP_ENTR_PAR>(m, "Loc_entr_par", 1, 126420672, 1,
                                  Args(m.T, m.P, y, m.DSID_ENTR), 5, list);
    eq.Call<QZProc_PENTR_MOL_VAPL>(m, "Loc_entr_mol_vap", 1, 126420416, 0,
                                   Args(m.T, m.P, y, m.DSID_ENTR, m.S), 0);
  }
}

// --- liquid ------------------------------------------------------------------------

// A liquid form's keys, in the walk's order of calls, and its polymer calls'
// labels. The entropy keys are 0 in a form without entropy.
struct LiquidKeys {
  int enth, dens, entr;               // rigorous, plain
  int enthPol, densPol, entrPol;      // rigorous, polymer
  int molweight;                      // rigorous
  int params, entrPar, enthLoc, densMassLoc, molweightLoc, entrLoc;  // local
  const char* enthPolLabel;
  const char* densPolLabel;
  const char* entrPolLabel;
};

constexpr LiquidKeys kLiquidKeys{126408256, 126408640, 0,         126409152, 126409216,
                                 0,         126407360, 126408000, 0,         126409024,
                                 126409280, 126407424, 0,         "QZ_Eqn3", "QZ_Eqn4",
                                 nullptr};
constexpr LiquidKeys kLiquidExtKeys{126411008, 126409728, 0,         126409792, 126410112,
                                    0,         126410368, 126412992, 0,         126412864,
                                    126413056, 126411840, 0,         "QZ_Eqn3", "QZ_Eqn4",
                                    nullptr};
constexpr LiquidKeys kLiqEntrKeys{126415424, 126413696, 126414912, 126415360, 126415296,
                                  126415168, 126413504, 126413760, 126414464, 126414592,
                                  126416384, 126416640, 126415488, "QZ_Eqn4",  "QZ_Eqn5",
                                  "QZ_Eqn6"};

template <class Model>
constexpr bool kHasEntropy = !std::is_same_v<Model, QZ_PROPS_LIQUID> &&
                             !std::is_same_v<Model, QZ_PROPS_LIQUID_EXT>;

template <class Model>
void Liquid(Model& m, EquationWalk& eq, const LiquidKeys& k) {
  auto& T = by_name::T(m);
  auto& P = by_name::P(m);
  auto& X = by_name::X(m);
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over x{X, components};
  if (Rigorous(eq, m)) {
    if (Is(eq, "No", m.POLYMERPROP)) {
      eq.Call<QZProc_PENTH_MOL_LIQ>(m, "Rig_enth_mol_liq", 1, k.enth, 0, Args(T, P, x, m.H), 0,
                                    list);
      eq.Call<QZProc_PDENS_MOL_LIQ>(m, "Rig_dens_mol_liq", 1, k.dens, 0, Args(T, P, x, m.RHO), 0,
                                    list);
      if constexpr (kHasEntropy<Model>)
        eq.Call<QZProc_PENTR_MOL_LIQ>(m, "Rig_entr_mol_liq", 1, k.entr, 0, Args(T, P, x, m.S), 0,
                                      list);
    } else {
      const Over sflowc{m.SFLOWC, eq.Read(m.SEGMENTS)};
      eq.Call<QZProc_PENTH_MOL_LIQP>(m, k.enthPolLabel, 1, k.enthPol, 0,
                                     Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.H), 0, list);
      eq.Call<QZProc_PDENS_MOL_LIQP>(m, k.densPolLabel, 1, k.densPol, 0,
                                     Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.RHO), 0, list);
      if constexpr (kHasEntropy<Model>)
        eq.Call<QZProc_PENTR_MOL_LIQP>(m, k.entrPolLabel, 1, k.entrPol, 0,
                                       Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.S), 0, list);
    }
    eq.Call<QZProc_PMOLWEIGHT>(m, "Rig_molweight", 1, k.molweight, 0, Args(x, m.MW), 0, list);
    eq.Equation("Rig_dens_mass_liq", 1, (m.RHOM / m.MW) - m.RHO);
    return;
  }
  eq.Call<QZProc_PLIQUID_PAR>(m, "Loc_Params", 1, k.params, 1, Args(T, P, x, m.DSID), 5, list);
  if constexpr (kHasEntropy<Model>)
    eq.Call<QZProc_PLIQ_ENTR_PAR>(m, "Loc_entr_par", 1, k.entrPar, 1, Args(T, P, x, m.DSID_ENTR),
                                  5, list);
  eq.Call<QZProc_PENTH_MOL_LIQL>(m, "Loc_enth_mol_liq", 1, k.enthLoc, 0,
                                 Args(T, x, m.DSID, 1, m.H), 0);
  eq.Call<QZProc_PDENS_MASS_LIQL>(m, "Loc_dens_mass_liq", 1, k.densMassLoc, 0,
                                  Args(T, m.DSID, 1, m.RHOM), 0);
  eq.Call<QZProc_PMOLWEIGHTL>(m, "Loc_molweight", 1, k.molweightLoc, 0, Args(x, m.DSID, m.MW), 0);
  eq.Equation("Loc_dens_mol_liq", 1, (m.RHOM / m.MW) - m.RHO);
  if constexpr (kHasEntropy<Model>)
    eq.Call<QZProc_PENTR_MOL_LIQL>(m, "Loc_entr_mol_liq", 1, k.entrLoc, 0,
                                   Args(T, x, m.DSID_ENTR, m.S), 0);
}

// --- solid -------------------------------------------------------------------------

void Solid(QZ_PROPS_SOLID& m, EquationWalk& eq) {
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over x{m.X, eq.Read(m.ComponentList)};
  eq.Call<QZProc_PENTH_MOL_SOL_PK>(m, "Rig_enth_mol_sol", 1, 126404672, 0,
                                   Args(m.T, m.P, x, m.H), 0, list);
  eq.Call<QZProc_PDENS_MOL_SOL_PK>(m, "Rig_dens_mol_sol", 2, 126406208, 0,
                                   Args(m.T, m.P, x, m.RHO), 0, list);
  eq.Call<QZProc_PMOLWEIGHT>(m, "Rig_molweight", 3, 126407168, 0, Args(x, m.MW), 0, list);
}

// --- mixture entropy ---------------------------------------------------------------

void MixtureEntropy(QZ_PROPS_ENTR& m, EquationWalk& eq) {
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over y{m.Y, components};
  const Over x{m.X, components};
  const Over x1{m.X1, components};
  const Over x2{m.X2, components};
  const bool rigorous = Rigorous(eq, m);
  auto vapour = [&](const char* rig, const char* par, const char* loc, int kr, int kp, int kl,
                    QZ_VarParam& S) {
    if (rigorous) {
      eq.Call<QZProc_PENTR_MOL_VAP>(m, rig, 1, kr, 0, Args(m.T, m.P, y, S), 0, list);
    } else {
      eq.Call<QZProc_PVAP_ENTR_PAR>(m, par, 1, kp, 1, Args(m.T, m.P, y, m.DSIDV), 5, list);
      eq.Call<QZProc_PENTR_MOL_VAPL>(m, loc, 1, kl, 0, Args(m.T, m.P, y, m.DSIDV, S), 0);
    }
  };
  auto liquid = [&](const char* rig, const char* par, const char* loc, int kr, int kp, int kl,
                    const auto& fractions, QZ_VarParam& D, QZ_VarParam& S) {
    if (rigorous) {
      eq.Call<QZProc_PENTR_MOL_LIQ>(m, rig, 1, kr, 0, Args(m.T, m.P, fractions, S), 0, list);
    } else {
      eq.Call<QZProc_PLIQ_ENTR_PAR>(m, par, 1, kp, 1, Args(m.T, m.P, fractions, D), 5, list);
      eq.Call<QZProc_PENTR_MOL_LIQL>(m, loc, 1, kl, 0, Args(m.T, fractions, D, S), 0);
    }
  };
  auto threePhaseRule = [&] {
    eq.Equation("Molar_Entropy", 1,
                m.S - (((m.VF * m.SV) + (m.LF1 * m.SL1)) + (m.LF2 * m.SL2)));
  };

  if (Is(eq, "Vapor-Only", m.VALIDPHASES)) {
    vapour("Rig_entr_mol_vap", "Local_Property_Params", "Local_Entropy", 127531192, 127529720,
           127530040, m.S);
  } else if (Is(eq, "Liquid-Only", m.VALIDPHASES)) {
    liquid("Rig_entr_mol_liq", "Local_Property_Params", "Local_Entropy", 127531384, 127530104,
           127530296, x, m.DSIDL1, m.S);
  } else if (Is(eq, "Vapor-Liquid", m.VALIDPHASES)) {
    vapour("Rig_entr_mol_vap", "Local_Property_Params_v", "Local_Entropy_v", 127530360, 127530744,
           127533304, m.SV);
    liquid("Rig_entr_mol_liq", "Local_Property_Params_l", "Local_Entropy_l", 127530616, 127531832,
           127533048, x, m.DSIDL1, m.SL);
    eq.Equation("Molar_Entropy", 1, m.S - ((m.VF * m.SV) + (m.LF * m.SL)));
  } else if (Is(eq, "Vapor-Liquid-FreeWater", m.VALIDPHASES)) {
    vapour("Rig_entr_mol_vap", "Local_Property_Params_v", "Local_Entropy_v", 127532280, 127532024,
           127532856, m.SV);
    liquid("Rig_entr_mol_liq1", "Local_Property_Params_l1", "Local_Entropy_l1", 127532472,
           127532344, 127533432, x1, m.DSIDL1, m.SL1);
    if (rigorous) {
      eq.Call<QZProc_PENTR_MOL_WAT>(m, "Rig_entr_mol_liq2", 1, 127531896, 0,
                                    Args(m.T, m.P, m.SL2), 0, list);
    } else {
      eq.Call<QZProc_PWAT_ENTR_PAR>(m, "Local_Property_Params_l2", 1, 127531960, 1,
                                    Args(m.T, m.P, m.DSIDL2), 5, list);
      eq.Call<QZProc_PENTR_MOL_WATL>(m, "Local_Entropy_l2", 1, 127532152, 0,
                                     Args(m.T, m.DSIDL2, m.SL2), 0);
    }
    threePhaseRule();
  } else if (Is(eq, "Vapor-Liquid-Liquid", m.VALIDPHASES)) {
    vapour("Rig_entr_mol_vap", "Local_Property_Params_v", "Local_Entropy_v", 127533176, 127534968,
           127534328, m.SV);
    liquid("Rig_entr_mol_liq1", "Local_Property_Params_l1", "Local_Entropy_l1", 127534264,
           127534584, 127535096, x1, m.DSIDL1, m.SL1);
    liquid("Rig_entr_mol_liq2", "Local_Property_Params_l2", "Local_Entropy_l2", 127535352,
           127534904, 127534520, x2, m.DSIDL2, m.SL2);
    threePhaseRule();
  }
}

// --- bubble and dew points ---------------------------------------------------------

// A point's keys, in the order of its calls.
struct PointKeys {
  int enthVap, densVap, densLiq, enthLiq, kvalues, mwLiq, mwVap;  // rigorous
  int flashPar, enthVapLoc, densVapLoc, enthLiqLoc, densMassLoc, mwLiqLoc, mwVapLoc,
      kvaluesLoc;  // local
};

constexpr PointKeys kBubbleKeys{127537720, 127536952, 127537016, 127537080, 127537784,
                                127535800, 127538296, 127537912, 127539320, 127539640,
                                127539832, 127538808, 127539192, 127538104, 127537848};
constexpr PointKeys kDewKeys{127541176, 127540472, 127541240, 127541560, 127540152,
                             127543800, 127542264, 127543480, 127543864, 127543032,
                             127543544, 127543416, 127543672, 127542648, 127542776};

// `Computed` is the phase whose fractions sum to 1: Y for the bubble point,
// X for the dew point.
template <class Point, class Fractions>
void PointWalk(Point& m, EquationWalk& eq, const PointKeys& k, Fractions& computed) {
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation("Equilibrium1", 1, At(m.Y, i) - (At(m.K, i) * At(m.X, i)));
  }
  eq.Equation("Equilibrium2", 2, -1.0 + Sigma(components, [&](QZ_StringSetIter& c) {
                                   return At(computed, eq.Read(c));
                                 }));
  const Over x{m.X, components};
  const Over y{m.Y, components};
  const Over kv{m.K, components};
  auto density = [&](const char* label) {
    eq.Equation(label, 3, ((0.05 * m.RHOML) / m.MWL) - (0.05 * m.RHOL));
  };
  if (Rigorous(eq, m)) {
    eq.Call<QZProc_PENTH_MOL_VAP>(m, "Rig_enth_mol_vap", 3, k.enthVap, 0, Args(m.T, m.P, y, m.HV),
                                  0, list);
    eq.Call<QZProc_PDENS_MOL_VAP>(m, "Rig_dens_mol_vap", 3, k.densVap, 0,
                                  Args(m.T, m.P, y, m.RHOV), 0, list);
    eq.Call<QZProc_PDENS_MOL_LIQ>(m, "Rig_dens_mol_liq", 3, k.densLiq, 0,
                                  Args(m.T, m.P, x, m.RHOL), 0, list);
    density("Rig_mole_dens_liq");
    eq.Call<QZProc_PENTH_MOL_LIQ>(m, "Rig_enth_mol_liq1", 3, k.enthLiq, 0,
                                  Args(m.T, m.P, x, m.HL), 0, list);
    eq.Call<QZProc_PKVALUES>(m, "Rig_kvalues", 3, k.kvalues, 0, Args(m.T, m.P, x, y, kv), 0, list);
    eq.Call<QZProc_PMOLWEIGHT>(m, "Rig_molweight1", 3, k.mwLiq, 0, Args(x, m.MWL), 0, list);
    eq.Call<QZProc_PMOLWEIGHT>(m, "Rig_molweight2", 3, k.mwVap, 0, Args(y, m.MWV), 0, list);
    return;
  }
  eq.Call<QZProc_PFLASH2_PAR>(m, "Local_flash2_par", 3, k.flashPar, 1,
                              Args(m.T, m.P, x, y, m.HALF, kv, m.HL, m.HV, m.RHOML, m.RHOV, m.MWL,
                                   m.MWV, 0, m.DSID),
                              10, list);
  eq.Call<QZProc_PENTH_MOL_VAPL>(m, "Local_enth_mol_vap", 3, k.enthVapLoc, 0,
                                 Args(m.T, m.P, y, m.DSID, m.HV), 0);
  eq.Call<QZProc_PDENS_MOL_VAPL>(m, "Local_dens_mol_vap", 3, k.densVapLoc, 0,
                                 Args(m.T, m.P, m.DSID, m.RHOV), 0);
  eq.Call<QZProc_PENTH_MOL_LIQL>(m, "Local_enth_mol_liq1", 3, k.enthLiqLoc, 0,
                                 Args(m.T, x, m.DSID, 1, m.HL), 0);
  eq.Call<QZProc_PDENS_MASS_LIQL>(m, "Local_dens_mass_liq1", 3, k.densMassLoc, 0,
                                  Args(m.T, m.DSID, 1, m.RHOML), 0);
  density("Loc_mole_dens_liq");
  eq.Call<QZProc_PMOLWEIGHTL>(m, "Local_molewt_liq1", 3, k.mwLiqLoc, 0, Args(x, m.DSID, m.MWL), 0);
  eq.Call<QZProc_PMOLWEIGHTL>(m, "Local_molewt_vap", 3, k.mwVapLoc, 0, Args(y, m.DSID, m.MWV), 0);
  eq.Call<QZProc_PKVALUESL>(m, "Local_kvalues1", 3, k.kvaluesLoc, 0,
                            Args(m.T, m.P, m.DSID, 1, kv), 0);
}

}  // namespace
}  // namespace qz::flash

void QZ_PROPS_VAPOR::Equations(qz::EquationWalk& eq) { qz::flash::Vapour(*this, eq); }
void QZ_PROPS_VAP_ENTR::Equations(qz::EquationWalk& eq) { qz::flash::VapourEntropy(*this, eq); }
void QZ_PROPS_LIQUID::Equations(qz::EquationWalk& eq) {
  qz::flash::Liquid(*this, eq, qz::flash::kLiquidKeys);
}
void QZ_PROPS_LIQUID_EXT::Equations(qz::EquationWalk& eq) {
  qz::flash::Liquid(*this, eq, qz::flash::kLiquidExtKeys);
}
void QZ_PROPS_LIQ_ENTR::Equations(qz::EquationWalk& eq) {
  qz::flash::Liquid(*this, eq, qz::flash::kLiqEntrKeys);
}
void QZ_PROPS_SOLID::Equations(qz::EquationWalk& eq) { qz::flash::Solid(*this, eq); }
void QZ_PROPS_ENTR::Equations(qz::EquationWalk& eq) { qz::flash::MixtureEntropy(*this, eq); }
void QZ_PROPS_BUB2::Equations(qz::EquationWalk& eq) {
  qz::flash::PointWalk(*this, eq, qz::flash::kBubbleKeys, Y);
}
void QZ_PROPS_DEW2::Equations(qz::EquationWalk& eq) {
  qz::flash::PointWalk(*this, eq, qz::flash::kDewKeys, X);
}
