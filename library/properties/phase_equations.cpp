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
// Option tests read through the walk's view and ignore letter case. The
// vapour, the liquids and the points list their statements as site tables
// (frame/site_rows.h): each statement's label and key, its number its place
// among its form's rows.
#include <type_traits>

#include "frame/site_rows.h"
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

// The vapour's statements in source order: the rigorous calls (plain, then
// polymer), the local ones, the molecular weight.
enum VapourStatement : int {
  // The order here is the source order, not the order of the branches in Vapour, which can differ
  // because a statement is looked up by its enumerator.
  kVapRigEnth,
  kVapRigDens,
  kVapRigEnthPol,
  kVapRigDensPol,
  kVapLocParams,
  kVapLocEnth,
  kVapLocDens,
  kVapMolweight,
  kVapourStatements
};
using VapourTable = SiteTable<VapourStatement, Site, kVapourStatements>;

// clang-format off
constexpr SiteRow<VapourStatement> kVapourRows[] = {
  {kVapRigEnth,    "Rig_enth_mol_vap", 126418432},
  {kVapRigDens,    "Rig_dens_mol_vap", 126417728},
  {kVapRigEnthPol, nullptr,            126418624},
  {kVapRigDensPol, nullptr,            126418944},
  {kVapLocParams,  "Loc_vapor_par",    126418688},
  {kVapLocEnth,    "Loc_enth_mol_vap", 126419072},
  {kVapLocDens,    "Loc_dens_mol_vap", 126418368},
  {kVapMolweight,  "Rig_molweight",    126419520},
};
// clang-format on
constexpr VapourTable kVapourSites{kVapourRows};

// Writes one of three sets of calls for H and RHO, then the molecular weight whatever the mode.
// Rigorous calls state H and RHO directly; local ones first obtain DSID from PVAPOR_PAR and work
// from it.
void Vapour(QZ_PROPS_VAPOR& m, EquationWalk& eq) {
  const VapourTable& sites = kVapourSites;
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over y{m.Y, components};
  if (!Rigorous(eq, m)) {
    // The two local procedures below take DSID, which this call lists last, and this is the one of
    // the three given the component list.
    qz::Call<QZProc_PVAPOR_PAR>(eq, m, sites[kVapLocParams], 1, 1, Args(m.T, m.P, y, m.DSID), 5,
                                list);
    qz::Call<QZProc_PENTH_MOL_VAPL>(eq, m, sites[kVapLocEnth], 1, 0, Args(m.T, m.P, y, m.DSID, m.H),
                                    0);
    // Takes no composition; y acts on the density through DSID.
    qz::Call<QZProc_PDENS_MOL_VAPL>(eq, m, sites[kVapLocDens], 1, 0, Args(m.T, m.P, m.DSID, m.RHO),
                                    0);
  } else if (!Is(eq, "No", m.POLYMERPROP)) {
    // The segment set is read inside this branch, so the walk reads it only when a polymer call
    // uses it.
    const Over sflowc{m.SFLOWC, eq.Read(m.SEGMENTS)};
    qz::Call<QZProc_PENTH_MOL_VAPP>(eq, m, sites[kVapRigEnthPol], 1, 0,
                                    Args(m.T, m.P, y, m.ZMOMC, sflowc, m.SMOMC, m.H), 0, list);
    qz::Call<QZProc_PDENS_MOL_VAPP>(eq, m, sites[kVapRigDensPol], 1, 0,
                                    Args(m.T, m.P, y, m.ZMOMC, sflowc, m.SMOMC, m.RHO), 0, list);
  } else {
    qz::Call<QZProc_PENTH_MOL_VAP>(eq, m, sites[kVapRigEnth], 1, 0, Args(m.T, m.P, y, m.H), 0,
                                   list);
    qz::Call<QZProc_PDENS_MOL_VAP>(eq, m, sites[kVapRigDens], 1, 0, Args(m.T, m.P, y, m.RHO), 0,
                                   list);
  }
  // In both modes the weight comes from PMOLWEIGHT, unlike the liquid, whose local mode uses
  // PMOLWEIGHTL. It has group 2 to itself, after the calls of group 1.
  qz::Call<QZProc_PMOLWEIGHT>(eq, m, sites[kVapMolweight], 2, 0, Args(y, m.MW), 0, list);
}

// The entropy form's own calls, after the vapour's (the kit runs the base's
// walk first, with its own group base); POLYMERPROP is not looked at.
void VapourEntropy(QZ_PROPS_VAP_ENTR& m, EquationWalk& eq) {
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over y{m.Y, components};
  if (Rigorous(eq, m)) {
    eq.Call<QZProc_PENTR_MOL_VAP>(m, "Rig_entr_mol_vap", 1, 126420608, 0, Args(m.T, m.P, y, m.S), 0,
                                  list);
  } else {
    // Uses DSID_ENTR, not the DSID of the base's local calls, so the entropy parameters and those
    // for enthalpy and density stay apart.
    eq.Call<QZProc_PVAP_ENTR_PAR>(m, "Loc_entr_par", 1, 126420672, 1,
                                  Args(m.T, m.P, y, m.DSID_ENTR), 5, list);
    eq.Call<QZProc_PENTR_MOL_VAPL>(m, "Loc_entr_mol_vap", 1, 126420416, 0,
                                   Args(m.T, m.P, y, m.DSID_ENTR, m.S), 0);
  }
}

// --- liquid ------------------------------------------------------------------------

// The liquid forms' statements in source order: the rigorous calls (plain,
// then polymer), the molecular weight and the density relation, then the
// local calls and density relation. The entropy form (QZ_PROPS_LIQ_ENTR)
// adds the rows marked "entropy"; the plain and external-variable forms
// lack them and share their rows, a key column each.
enum LiquidStatement : int {
  // One enum serves three forms. Rows are looked up by enumerator, so a form may lack some, as the
  // plain and external-variable forms lack the four entropy statements; the walk must then never
  // ask for them.
  kLiqRigEnth,
  kLiqRigDens,
  kLiqRigEntr,  // entropy
  kLiqRigEnthPol,
  kLiqRigDensPol,
  kLiqRigEntrPol,  // entropy
  kLiqRigMolweight,
  kLiqRigDensMass,
  kLiqLocParams,
  kLiqLocEntrPar,  // entropy
  kLiqLocEnth,
  kLiqLocDensMass,
  kLiqLocMolweight,
  kLiqLocDensMol,
  kLiqLocEntr,  // entropy
  kLiquidStatements
};
using LiquidTable = SiteTable<LiquidStatement, Site, kLiquidStatements>;

// A statement's label and its keys in the plain and the external-variable
// form.
struct LiquidRow {
  LiquidStatement statement;
  const char* label;
  // Key in the plain form; zero marks the two density relations, which are equations and not
  // calls.
  int key;
  int extKey;
};

// clang-format off
constexpr LiquidRow kLiquidRows[] = {
  {kLiqRigEnth,      "Rig_enth_mol_liq",  126408256, 126411008},
  {kLiqRigDens,      "Rig_dens_mol_liq",  126408640, 126409728},
  {kLiqRigEnthPol,   nullptr,             126409152, 126409792},
  {kLiqRigDensPol,   nullptr,             126409216, 126410112},
  {kLiqRigMolweight, "Rig_molweight",     126407360, 126410368},
  {kLiqRigDensMass,  "Rig_dens_mass_liq", 0,         0},
  {kLiqLocParams,    "Loc_Params",        126408000, 126412992},
  {kLiqLocEnth,      "Loc_enth_mol_liq",  126409024, 126412864},
  {kLiqLocDensMass,  "Loc_dens_mass_liq", 126409280, 126413056},
  {kLiqLocMolweight, "Loc_molweight",     126407424, 126411840},
  {kLiqLocDensMol,   "Loc_dens_mol_liq",  0,         0},
};
// Separate rows, since the four extra statements shift the numbers: kLiqRigEnthPol is the third
// row for the plain form and the fourth here. The keys differ as well.
constexpr SiteRow<LiquidStatement> kLiqEntrRows[] = {
  {kLiqRigEnth,      "Rig_enth_mol_liq",  126415424},
  {kLiqRigDens,      "Rig_dens_mol_liq",  126413696},
  {kLiqRigEntr,      "Rig_entr_mol_liq",  126414912},
  {kLiqRigEnthPol,   nullptr,             126415360},
  {kLiqRigDensPol,   nullptr,             126415296},
  {kLiqRigEntrPol,   nullptr,             126415168},
  {kLiqRigMolweight, "Rig_molweight",     126413504},
  {kLiqRigDensMass,  "Rig_dens_mass_liq", 0},
  {kLiqLocParams,    "Loc_Params",        126413760},
  {kLiqLocEntrPar,   "Loc_entr_par",      126414464},
  {kLiqLocEnth,      "Loc_enth_mol_liq",  126414592},
  {kLiqLocDensMass,  "Loc_dens_mass_liq", 126416384},
  {kLiqLocMolweight, "Loc_molweight",     126416640},
  {kLiqLocDensMol,   "Loc_dens_mol_liq",  0},
  {kLiqLocEntr,      "Loc_entr_mol_liq",  126415488},
};
// clang-format on
constexpr LiquidTable kLiquidSites{kLiquidRows};
constexpr LiquidTable kLiquidExtSites{kLiquidRows, &LiquidRow::extKey};
constexpr LiquidTable kLiqEntrSites{kLiqEntrRows};

// True for any model other than the two named, so a further model passed to Liquid would be taken
// as an entropy form and would need S and DSID_ENTR.
template <class Model>
constexpr bool kHasEntropy =
    !std::is_same_v<Model, QZ_PROPS_LIQUID> && !std::is_same_v<Model, QZ_PROPS_LIQUID_EXT>;

// Writes the liquid's statements for all three forms. The mode decides which density is called
// for: rigorous calls give RHO and the relation yields RHOM, local calls give RHOM and the
// relation yields RHO. Entropy calls are compiled in only for the entropy form.
template <class Model>
void Liquid(Model& m, EquationWalk& eq, const LiquidTable& sites) {
  // T, P and X go through by_name because the external-variable form reaches them in its holder,
  // while H, RHO, RHOM and MW are used as members by all three forms.
  auto& T = by_name::T(m);
  auto& P = by_name::P(m);
  auto& X = by_name::X(m);
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over x{X, components};
  if (Rigorous(eq, m)) {
    if (Is(eq, "No", m.POLYMERPROP)) {
      qz::Call<QZProc_PENTH_MOL_LIQ>(eq, m, sites[kLiqRigEnth], 1, 0, Args(T, P, x, m.H), 0, list);
      qz::Call<QZProc_PDENS_MOL_LIQ>(eq, m, sites[kLiqRigDens], 1, 0, Args(T, P, x, m.RHO), 0,
                                     list);
      // It has to be if constexpr: in a template the discarded call is not instantiated, so a form
      // without an S member still compiles, and the site its table lacks is not looked up.
      if constexpr (kHasEntropy<Model>)
        qz::Call<QZProc_PENTR_MOL_LIQ>(eq, m, sites[kLiqRigEntr], 1, 0, Args(T, P, x, m.S), 0,
                                       list);
    } else {
      const Over sflowc{m.SFLOWC, eq.Read(m.SEGMENTS)};
      qz::Call<QZProc_PENTH_MOL_LIQP>(eq, m, sites[kLiqRigEnthPol], 1, 0,
                                      Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.H), 0, list);
      qz::Call<QZProc_PDENS_MOL_LIQP>(eq, m, sites[kLiqRigDensPol], 1, 0,
                                      Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.RHO), 0, list);
      if constexpr (kHasEntropy<Model>)
        qz::Call<QZProc_PENTR_MOL_LIQP>(eq, m, sites[kLiqRigEntrPol], 1, 0,
                                        Args(T, P, x, m.ZMOMC, sflowc, m.SMOMC, m.S), 0, list);
    }
    qz::Call<QZProc_PMOLWEIGHT>(eq, m, sites[kLiqRigMolweight], 1, 0, Args(x, m.MW), 0, list);
    // With RHO 50 from the call and MW 18, RHOM settles at 900; MW must not be zero, since it
    // divides.
    qz::Equation(eq, sites[kLiqRigDensMass], 1, (m.RHOM / m.MW) - m.RHO);
    // Ends the rigorous mode; going on would state H, RHOM and MW a second time with the local
    // calls.
    return;
  }
  // In local mode P enters through the parameter calls alone; the property calls after them are
  // not given it.
  qz::Call<QZProc_PLIQUID_PAR>(eq, m, sites[kLiqLocParams], 1, 1, Args(T, P, x, m.DSID), 5, list);
  if constexpr (kHasEntropy<Model>)
    qz::Call<QZProc_PLIQ_ENTR_PAR>(eq, m, sites[kLiqLocEntrPar], 1, 1, Args(T, P, x, m.DSID_ENTR),
                                   5, list);
  qz::Call<QZProc_PENTH_MOL_LIQL>(eq, m, sites[kLiqLocEnth], 1, 0, Args(T, x, m.DSID, 1, m.H), 0);
  qz::Call<QZProc_PDENS_MASS_LIQL>(eq, m, sites[kLiqLocDensMass], 1, 0, Args(T, m.DSID, 1, m.RHOM),
                                   0);
  qz::Call<QZProc_PMOLWEIGHTL>(eq, m, sites[kLiqLocMolweight], 1, 0, Args(x, m.DSID, m.MW), 0);
  // The same relation as in rigorous mode, used the other way: RHOM 900 from the call and MW 18
  // give RHO 50.
  qz::Equation(eq, sites[kLiqLocDensMol], 1, (m.RHOM / m.MW) - m.RHO);
  if constexpr (kHasEntropy<Model>)
    qz::Call<QZProc_PENTR_MOL_LIQL>(eq, m, sites[kLiqLocEntr], 1, 0, Args(T, x, m.DSID_ENTR, m.S),
                                    0);
}

// --- solid -------------------------------------------------------------------------

void Solid(QZ_PROPS_SOLID& m, EquationWalk& eq) {
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  const Over x{m.X, eq.Read(m.ComponentList)};
  // The solid has no DSID step: H and RHO come straight from T, P and x.
  eq.Call<QZProc_PENTH_MOL_SOL_PK>(m, "Rig_enth_mol_sol", 1, 126404672, 0, Args(m.T, m.P, x, m.H),
                                   0, list);
  eq.Call<QZProc_PDENS_MOL_SOL_PK>(m, "Rig_dens_mol_sol", 2, 126406208, 0, Args(m.T, m.P, x, m.RHO),
                                   0, list);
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
  // States one vapour entropy in either mode. The caller gives three labels and three keys in the
  // order rigorous, parameter, local; rigorous mode uses the first of each, local mode the other
  // two. S is the variable that receives the result, m.S for a lone phase and m.SV otherwise.
  auto vapour = [&](const char* rig, const char* par, const char* loc, int kr, int kp, int kl,
                    QZ_VarParam& S) {
    if (rigorous) {
      eq.Call<QZProc_PENTR_MOL_VAP>(m, rig, 1, kr, 0, Args(m.T, m.P, y, S), 0, list);
    } else {
      eq.Call<QZProc_PVAP_ENTR_PAR>(m, par, 1, kp, 1, Args(m.T, m.P, y, m.DSIDV), 5, list);
      eq.Call<QZProc_PENTR_MOL_VAPL>(m, loc, 1, kl, 0, Args(m.T, m.P, y, m.DSIDV, S), 0);
    }
  };
  // Also takes the fractions and the DSID variable, since one branch can have two liquids: x1 with
  // DSIDL1 and x2 with DSIDL2. Passing one DSID for both would tie the two liquids' parameters
  // together.
  auto liquid = [&](const char* rig, const char* par, const char* loc, int kr, int kp, int kl,
                    const auto& fractions, QZ_VarParam& D, QZ_VarParam& S) {
    if (rigorous) {
      eq.Call<QZProc_PENTR_MOL_LIQ>(m, rig, 1, kr, 0, Args(m.T, m.P, fractions, S), 0, list);
    } else {
      eq.Call<QZProc_PLIQ_ENTR_PAR>(m, par, 1, kp, 1, Args(m.T, m.P, fractions, D), 5, list);
      eq.Call<QZProc_PENTR_MOL_LIQL>(m, loc, 1, kl, 0, Args(m.T, fractions, D, S), 0);
    }
  };
  // Shared by the two branches with a second liquid. With VF 0.5, SV -10, LF1 0.3, SL1 -100, LF2
  // 0.2 and SL2 -150, S is -5 - 30 - 30 = -65.
  auto threePhaseRule = [&] {
    eq.Equation("Molar_Entropy", 1, m.S - (((m.VF * m.SV) + (m.LF1 * m.SL1)) + (m.LF2 * m.SL2)));
  };

  // With one phase its entropy is the mixture's, so it goes straight to m.S and no mixing rule
  // follows. A VALIDPHASES text that matches none of the five names writes no statement.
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
    // Weights SV and SL by the phase fractions: VF 0.25, SV -20, LF 0.75 and SL -100 give S = -5 -
    // 75 = -80.
    eq.Equation("Molar_Entropy", 1, m.S - ((m.VF * m.SV) + (m.LF * m.SL)));
  } else if (Is(eq, "Vapor-Liquid-FreeWater", m.VALIDPHASES)) {
    vapour("Rig_entr_mol_vap", "Local_Property_Params_v", "Local_Entropy_v", 127532280, 127532024,
           127532856, m.SV);
    liquid("Rig_entr_mol_liq1", "Local_Property_Params_l1", "Local_Entropy_l1", 127532472,
           127532344, 127533432, x1, m.DSIDL1, m.SL1);
    // The second liquid cannot go through the liquid lambda: the water procedures take no
    // fractions, in rigorous or local mode.
    if (rigorous) {
      eq.Call<QZProc_PENTR_MOL_WAT>(m, "Rig_entr_mol_liq2", 1, 127531896, 0, Args(m.T, m.P, m.SL2),
                                    0, list);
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
    // The second liquid has a full composition here, x2, so it uses the same procedures as the
    // first but its own keys and DSIDL2.
    liquid("Rig_entr_mol_liq2", "Local_Property_Params_l2", "Local_Entropy_l2", 127535352,
           127534904, 127534520, x2, m.DSIDL2, m.SL2);
    threePhaseRule();
  }
}

// --- bubble and dew points ---------------------------------------------------------

// A point's statements in source order: the equilibrium and the fractions'
// sum, the rigorous calls with their density relation, then the local ones
// with theirs.
enum PointStatement : int {
  // Bubble and dew point have the same statements in the same order, so one enum and one row list
  // serve both and the keys alone differ.
  kPtEquilibrium1,
  kPtEquilibrium2,
  kPtRigEnthVap,
  kPtRigDensVap,
  kPtRigDensLiq,
  kPtRigMoleDensLiq,
  kPtRigEnthLiq,
  kPtRigKValues,
  kPtRigMolweightLiq,
  kPtRigMolweightVap,
  kPtLocFlashPar,
  kPtLocEnthVap,
  kPtLocDensVap,
  kPtLocEnthLiq,
  kPtLocDensMassLiq,
  kPtLocMoleDensLiq,
  kPtLocMolweightLiq,
  kPtLocMolweightVap,
  kPtLocKValues,
  kPointStatements
};
using PointTable = SiteTable<PointStatement, Site, kPointStatements>;

// A statement's label and its keys in the bubble and the dew point.
struct PointRow {
  PointStatement statement;
  const char* label;
  int key;
  int dewKey;
};

// clang-format off
constexpr PointRow kPointRows[] = {
  {kPtEquilibrium1,    "Equilibrium1",         0,         0},
  {kPtEquilibrium2,    "Equilibrium2",         0,         0},
  {kPtRigEnthVap,      "Rig_enth_mol_vap",     127537720, 127541176},
  {kPtRigDensVap,      "Rig_dens_mol_vap",     127536952, 127540472},
  {kPtRigDensLiq,      "Rig_dens_mol_liq",     127537016, 127541240},
  {kPtRigMoleDensLiq,  "Rig_mole_dens_liq",    0,         0},
  {kPtRigEnthLiq,      "Rig_enth_mol_liq1",    127537080, 127541560},
  {kPtRigKValues,      "Rig_kvalues",          127537784, 127540152},
  {kPtRigMolweightLiq, "Rig_molweight1",       127535800, 127543800},
  {kPtRigMolweightVap, "Rig_molweight2",       127538296, 127542264},
  {kPtLocFlashPar,     "Local_flash2_par",     127537912, 127543480},
  {kPtLocEnthVap,      "Local_enth_mol_vap",   127539320, 127543864},
  {kPtLocDensVap,      "Local_dens_mol_vap",   127539640, 127543032},
  {kPtLocEnthLiq,      "Local_enth_mol_liq1",  127539832, 127543544},
  {kPtLocDensMassLiq,  "Local_dens_mass_liq1", 127538808, 127543416},
  {kPtLocMoleDensLiq,  "Loc_mole_dens_liq",    0,         0},
  {kPtLocMolweightLiq, "Local_molewt_liq1",    127539192, 127543672},
  {kPtLocMolweightVap, "Local_molewt_vap",     127538104, 127542648},
  {kPtLocKValues,      "Local_kvalues1",       127537848, 127542776},
};
// clang-format on
constexpr PointTable kBubbleSites{kPointRows};
constexpr PointTable kDewSites{kPointRows, &PointRow::dewKey};

// `Computed` is the phase whose fractions sum to 1: Y for the bubble point,
// X for the dew point.
template <class Point, class Fractions>
void PointWalk(Point& m, EquationWalk& eq, const PointTable& sites, Fractions& computed) {
  const YWValue& components = eq.Read(m.ComponentList);
  QZ_COMPONENTLISTNAME* list = &m.ComponentList;
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    // Y = K X for one component: K 2 and X 0.3 give Y 0.6. It is written as a product, so X may be
    // zero.
    qz::Equation(eq, sites[kPtEquilibrium1], 1, At(m.Y, i) - (At(m.K, i) * At(m.X, i)));
  }
  // Sums the computed phase alone; no statement here requires the other phase's fractions to add
  // up to 1, so that is left to the values supplied.
  qz::Equation(eq, sites[kPtEquilibrium2], 2, -1.0 + Sigma(components, [&](QZ_StringSetIter& c) {
                 return At(computed, eq.Read(c));
               }));
  const Over x{m.X, components};
  const Over y{m.Y, components};
  const Over kv{m.K, components};
  // Both sides carry 0.05, which scales the residual without moving the solution: RHOML 800 and
  // MWL 40 give RHOL 20, with 1 on each side.
  auto density = [&](PointStatement s) {
    qz::Equation(eq, sites[s], 3, ((0.05 * m.RHOML) / m.MWL) - (0.05 * m.RHOL));
  };
  // POLYMERPROP is not read here, so there is no polymer branch for the points.
  if (Rigorous(eq, m)) {
    qz::Call<QZProc_PENTH_MOL_VAP>(eq, m, sites[kPtRigEnthVap], 3, 0, Args(m.T, m.P, y, m.HV), 0,
                                   list);
    qz::Call<QZProc_PDENS_MOL_VAP>(eq, m, sites[kPtRigDensVap], 3, 0, Args(m.T, m.P, y, m.RHOV), 0,
                                   list);
    qz::Call<QZProc_PDENS_MOL_LIQ>(eq, m, sites[kPtRigDensLiq], 3, 0, Args(m.T, m.P, x, m.RHOL), 0,
                                   list);
    density(kPtRigMoleDensLiq);
    qz::Call<QZProc_PENTH_MOL_LIQ>(eq, m, sites[kPtRigEnthLiq], 3, 0, Args(m.T, m.P, x, m.HL), 0,
                                   list);
    // Depends on x and y, and the equilibrium makes y depend on K, so these statements must be
    // solved together and not one after another.
    qz::Call<QZProc_PKVALUES>(eq, m, sites[kPtRigKValues], 3, 0, Args(m.T, m.P, x, y, kv), 0, list);
    qz::Call<QZProc_PMOLWEIGHT>(eq, m, sites[kPtRigMolweightLiq], 3, 0, Args(x, m.MWL), 0, list);
    qz::Call<QZProc_PMOLWEIGHT>(eq, m, sites[kPtRigMolweightVap], 3, 0, Args(y, m.MWV), 0, list);
    return;
  }
  // Receives both phases' fractions and properties, and lists DSID last for the local calls that
  // follow. Those are not given the component list.
  qz::Call<QZProc_PFLASH2_PAR>(
      eq, m, sites[kPtLocFlashPar], 3, 1,
      Args(m.T, m.P, x, y, m.HALF, kv, m.HL, m.HV, m.RHOML, m.RHOV, m.MWL, m.MWV, 0, m.DSID), 10,
      list);
  qz::Call<QZProc_PENTH_MOL_VAPL>(eq, m, sites[kPtLocEnthVap], 3, 0,
                                  Args(m.T, m.P, y, m.DSID, m.HV), 0);
  qz::Call<QZProc_PDENS_MOL_VAPL>(eq, m, sites[kPtLocDensVap], 3, 0, Args(m.T, m.P, m.DSID, m.RHOV),
                                  0);
  qz::Call<QZProc_PENTH_MOL_LIQL>(eq, m, sites[kPtLocEnthLiq], 3, 0, Args(m.T, x, m.DSID, 1, m.HL),
                                  0);
  qz::Call<QZProc_PDENS_MASS_LIQL>(eq, m, sites[kPtLocDensMassLiq], 3, 0,
                                   Args(m.T, m.DSID, 1, m.RHOML), 0);
  // Here RHOML comes from the call and the relation yields RHOL, the reverse of the rigorous mode.
  density(kPtLocMoleDensLiq);
  qz::Call<QZProc_PMOLWEIGHTL>(eq, m, sites[kPtLocMolweightLiq], 3, 0, Args(x, m.DSID, m.MWL), 0);
  qz::Call<QZProc_PMOLWEIGHTL>(eq, m, sites[kPtLocMolweightVap], 3, 0, Args(y, m.DSID, m.MWV), 0);
  // Unlike PKVALUES it is given neither x nor y; the compositions act on K through DSID.
  qz::Call<QZProc_PKVALUESL>(eq, m, sites[kPtLocKValues], 3, 0, Args(m.T, m.P, m.DSID, 1, kv), 0);
}

}  // namespace
}  // namespace qz::flash

void QZ_PROPS_VAPOR::Equations(qz::EquationWalk& eq) { qz::flash::Vapour(*this, eq); }
// Writes the added entropy calls alone; the base's walk is run by the kit, so calling Vapour here
// as well would state those calls twice.
void QZ_PROPS_VAP_ENTR::Equations(qz::EquationWalk& eq) { qz::flash::VapourEntropy(*this, eq); }
void QZ_PROPS_LIQUID::Equations(qz::EquationWalk& eq) {
  qz::flash::Liquid(*this, eq, qz::flash::kLiquidSites);
}
void QZ_PROPS_LIQUID_EXT::Equations(qz::EquationWalk& eq) {
  qz::flash::Liquid(*this, eq, qz::flash::kLiquidExtSites);
}
// Needs kLiqEntrSites: the other two tables have the same type and would compile, but lack the
// rows for the entropy statements this form asks for.
void QZ_PROPS_LIQ_ENTR::Equations(qz::EquationWalk& eq) {
  qz::flash::Liquid(*this, eq, qz::flash::kLiqEntrSites);
}
void QZ_PROPS_SOLID::Equations(qz::EquationWalk& eq) { qz::flash::Solid(*this, eq); }
void QZ_PROPS_ENTR::Equations(qz::EquationWalk& eq) { qz::flash::MixtureEntropy(*this, eq); }
// At a bubble point the liquid composition is given, so Y is the phase whose sum is imposed.
void QZ_PROPS_BUB2::Equations(qz::EquationWalk& eq) {
  qz::flash::PointWalk(*this, eq, qz::flash::kBubbleSites, Y);
}
// At a dew point the vapour composition is given, so X takes the sum; the table and the fractions
// passed must change together.
void QZ_PROPS_DEW2::Equations(qz::EquationWalk& eq) {
  qz::flash::PointWalk(*this, eq, qz::flash::kDewSites, X);
}
