// The equations of the liquid-water equilibrium and of its external-variable
// form: one walk in source order over each form's sites (its keys). The
// external form reaches T, P, X1, X2, LF1, LF2, HL1 and HL2 through its
// references. "Equilibrium1" stands once for each member of the water set
// ({WATERID} and the component list): none when no component is the water.
// Option tests read through the walk's view and ignore letter case.
#include "properties/lle_statements.h"
#include "properties/property_types.h"

namespace qz::liquids {
namespace {

using namespace qz::expr;
using qz::Args;
using qz::Call;
using qz::Is;
using qz::Over;
using qz::Site;

// The walk's statements in source order.
enum LweStatement : int {
  // A statement's number is its place among the rows: kWaterWeight, value 0, is number 1 and
  // kRigEnthMolLiq1Pol, value 20, is number 21. Inserting or moving an entry renumbers those after
  // it.
  kWaterWeight,  // "QZ_Eqn1"
  kCompConstraint,
  kEnthConstraint,
  kPhaseFractions,
  kEquilibrium1,
  kEquilibrium2,
  kEquilibrium3Smooth,
  kEquilibrium4Smooth,
  kEquilibrium3Call,
  kEquilibrium4Call,
  kEquilibrium5,
  kFwConstraint,
  kRigEnthMolLiq2,
  kRigDensMolLiq2,
  kRigMolweight1,
  kRigMoleDensLiq1,
  kRigMoleDensLiq2,
  kRigEnthMolLiq1,
  kRigDensMolLiq1,
  kRigKlwValues,
  kRigEnthMolLiq1Pol,  // "QZ_Eqn21"
  kRigDensMolLiq1Pol,  // "QZ_Eqn22"
  kRigKlwValuesPol,    // "QZ_Eqn23"
  kLocLwePar,
  kLocEnthMolLiq1,
  kLocDensMassLiq1,
  kLocMolewtLiq1,
  kLocMoleDensLiq1,
  kLocEnthMolLiq2,
  kLocDensMassLiq2,
  kLocMoleDensLiq2,
  kLocKlwValues,
  kLweStatements
};
// A statement's label and its keys in the plain and the external-variable
// form.
struct LweRow {
  LweStatement statement;
  const char* label;
  // Zero in the rows stated as equations; the rows that call a procedure carry a key, and it
  // differs between the two forms.
  int key;
  int extKey;
};
using LweTable = SiteTable<LweStatement, Site, kLweStatements>;

// Each statement's label and keys, in source order (frame/site_rows.h).
// clang-format off
constexpr LweRow kLweRows[] = {
  {kWaterWeight,        nullptr,              0,         0},
  {kCompConstraint,     "Comp_constraint",    0,         0},
  {kEnthConstraint,     "Enth_constraint",    0,         0},
  {kPhaseFractions,     "Phase_fractions",    0,         0},
  {kEquilibrium1,       "Equilibrium1",       0,         0},
  {kEquilibrium2,       "Equilibrium2",       0,         0},
  {kEquilibrium3Smooth, "Equilibrium3",       0,         0},
  {kEquilibrium4Smooth, "Equilibrium4",       0,         0},
  {kEquilibrium3Call,   "Equilibrium3",       127499960, 127505656},
  {kEquilibrium4Call,   "Equilibrium4",       127499000, 127506104},
  {kEquilibrium5,       "Equilibrium5",       0,         0},
  {kFwConstraint,       "FW_constraint",      0,         0},
  {kRigEnthMolLiq2,     "Rig_enth_mol_liq2",  127500344, 127505208},
  {kRigDensMolLiq2,     "Rig_dens_mol_liq2",  127500472, 127505976},
  {kRigMolweight1,      "Rig_molweight1",     127500728, 127506872},
  {kRigMoleDensLiq1,    "Rig_mole_dens_liq1", 0,         0},
  {kRigMoleDensLiq2,    "Rig_mole_dens_liq2", 0,         0},
  {kRigEnthMolLiq1,     "Rig_enth_mol_liq1",  127502072, 127508216},
  {kRigDensMolLiq1,     "Rig_dens_mol_liq1",  127502648, 127508856},
  {kRigKlwValues,       "Rig_klwvalues",      127501880, 127508408},
  {kRigEnthMolLiq1Pol,  nullptr,              127501752, 127507576},
  {kRigDensMolLiq1Pol,  nullptr,              127501816, 127507128},
  {kRigKlwValuesPol,    nullptr,              127501560, 127507896},
  {kLocLwePar,          "Loc_lwe_par",        127502712, 127507832},
  {kLocEnthMolLiq1,     "Loc_enth_mol_liq1",  127502264, 127508344},
  {kLocDensMassLiq1,    "Loc_dens_mass_liq1", 127502840, 127508152},
  {kLocMolewtLiq1,      "Loc_molewt_liq1",    127502968, 127508984},
  {kLocMoleDensLiq1,    "Loc_mole_dens_liq1", 0,         0},
  {kLocEnthMolLiq2,     "Loc_enth_mol_liq2",  127501688, 127508664},
  {kLocDensMassLiq2,    "Loc_dens_mass_liq2", 127502456, 127509048},
  {kLocMoleDensLiq2,    "Loc_mole_dens_liq2", 0,         0},
  {kLocKlwValues,       "Loc_klwvalues",      127501112, 127508792},
};
// clang-format on
constexpr LweTable kLweSites{kLweRows};
constexpr LweTable kLweExtSites{kLweRows, &LweRow::extKey};

// Writes the whole form in groups 1 to 9: balances, the water equilibrium, the liquid pair's
// conditions, the zero fractions, then the property statements. PROPMODE changes group 9 alone;
// the rest holds in both modes.
template <class Model>
void LiquidWater(Model& m, EquationWalk& eq, const LweTable& sites) {
  const LiquidsState st(m, eq);
  QZ_REALPARAMETER& MWW = *m.m_globals.MWW;
  // Splits the component set by WATERID: with components Water and Ethylene and WATERID "Water",
  // water.water holds Water and water.others holds Ethylene. The two loops below rely on no
  // component being in both.
  const flash::WaterSets water(eq.Read(*m.m_globals.WATERID), st.components);

  auto equation = [&](LweStatement s, int group, const Expr& residual) {
    qz::Equation(eq, sites[s], group, residual);
  };
  auto call = [&](LweStatement s) -> const Site& { return sites[s]; };
  auto massDensity = [&](LweStatement s, QZ_VarParam& rhom, QZ_VarParam& mw, QZ_VarParam& rho) {
    DensityLink(eq, sites[s], 9, rhom, mw, rho);
  };

  // No procedure below returns MWL2, so this equation is what ties it to the global water weight.
  equation(kWaterWeight, 1, MWW - m.MWL2);
  for (QZ_StringSetIter c(st.components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    // Component balance over both liquids. With LF1 0.9, LF2 0.1, X1 0.1 and X2 1.0 for water, Z
    // is 0.09 + 0.1 = 0.19.
    equation(kCompConstraint, 2, At(m.Z, i) - ((st.LF1 * At(st.X1, i)) + (st.LF2 * At(st.X2, i))));
  }
  equation(kEnthConstraint, 3, m.H - ((st.LF1 * st.HL1) + (st.LF2 * st.HL2)));
  equation(kPhaseFractions, 4, 1.0 - (st.LF1 + st.LF2));
  for (QZ_StringSetIter w(water.water); w.More(); w.Next()) {
    const char* i = eq.Read(w);
    // With KLW 50, EFF 1 and X1 0.02, X2 is 1.0. EFF starts fixed at 1 (assignments 21 and 22),
    // which leaves KLW undiminished; a smaller EFF lowers X2 for the same X1.
    equation(kEquilibrium1, 5, At(st.X2, i) - ((m.KLW * m.EFF) * At(st.X1, i)));
  }
  // The pair takes groups 6 and 7, so the next statement is in group 8. It gets both the smooth
  // and the call sites because FLASHBASIS is tested inside. The sites share one type, so they must
  // follow the member order of PairSites. When smoothed, a factor times its fraction comes to
  // FLASHSMOOTHTOL / 4: with 1e-6 and LF1 0.5, L1FACTOR is 5e-7.
  LiquidPair(eq, m, st.components,
             {sites[kEquilibrium2], sites[kEquilibrium3Smooth], sites[kEquilibrium4Smooth],
              sites[kEquilibrium3Call], sites[kEquilibrium4Call], sites[kEquilibrium5]},
             6);
  // Holds liquid 2 to water alone by setting its other fractions to zero; these components have no
  // equilibrium statement, so their balance puts them wholly in liquid 1.
  for (QZ_StringSetIter c(water.others); c.More(); c.Next())
    equation(kFwConstraint, 8, EqualsZero(At(st.X2, eq.Read(c))));

  const Over x1{st.X1, st.components};
  if (Is(eq, "Rigorous", m.PROPMODE)) {
    Call<QZProc_PENTH_MOL_WAT>(eq, m, call(kRigEnthMolLiq2), 9, 0, Args(st.T, st.P, st.HL2), 0,
                               st.list);
    Call<QZProc_PDENS_MOL_WAT>(eq, m, call(kRigDensMolLiq2), 9, 0, Args(st.T, st.P, m.RHOL2), 0,
                               st.list);
    Call<QZProc_PMOLWEIGHT>(eq, m, call(kRigMolweight1), 9, 0, Args(x1, m.MWL1), 0, st.list);
    // The calls of this mode give RHOL1 and MWL1, so the link yields RHOML1: with RHOL1 50 and
    // MWL1 18 it is 900, both sides being 2.5.
    massDensity(kRigMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
    // Uses MWW in place of MWL2; group 1 makes the two equal.
    massDensity(kRigMoleDensLiq2, m.RHOML2, MWW, m.RHOL2);
    if (Is(eq, "No", m.POLYMERPROP)) {
      Call<QZProc_PENTH_MOL_LIQ>(eq, m, call(kRigEnthMolLiq1), 9, 0, Args(st.T, st.P, x1, st.HL1),
                                 0, st.list);
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, call(kRigDensMolLiq1), 9, 0, Args(st.T, st.P, x1, m.RHOL1),
                                 0, st.list);
      Call<QZProc_PKLWVALUES>(eq, m, call(kRigKlwValues), 9, 0, Args(st.T, st.P, x1, m.KLW), 0,
                              st.list);
    } else {
      const Over sflowc{m.SFLOWC, st.segments};
      Call<QZProc_PENTH_MOL_LIQP>(eq, m, call(kRigEnthMolLiq1Pol), 9, 0,
                                  Args(st.T, st.P, x1, m.ZMOMC, sflowc, m.SMOMC, st.HL1), 0,
                                  st.list);
      Call<QZProc_PDENS_MOL_LIQP>(eq, m, call(kRigDensMolLiq1Pol), 9, 0,
                                  Args(st.T, st.P, x1, m.ZMOMC, sflowc, m.SMOMC, m.RHOL1), 0,
                                  st.list);
      Call<QZProc_PKLWVALUESP>(eq, m, call(kRigKlwValuesPol), 9, 0,
                               Args(st.T, st.P, x1, m.ZMOMC, sflowc, m.SMOMC, m.KLW), 0, st.list);
    }
    // Without this return the local calls would also be written, giving HL1, KLW and the densities
    // a second set of relations.
    return;
  }
  // This is the one local statement given P and the component list. It lists DSID last, and the
  // local calls after it take DSID in their place.
  Call<QZProc_PLWE_PAR>(eq, m, call(kLocLwePar), 9, 1,
                        Args(st.T, st.P, x1, st.LF1, st.LF2, m.KLW, st.HL1, st.HL2, m.RHOML1,
                             m.RHOML2, m.RHOL1, m.RHOL2, m.MWL1, m.DSID),
                        10, st.list);
  Call<QZProc_PENTH_MOL_LIQL>(eq, m, call(kLocEnthMolLiq1), 9, 0, Args(st.T, x1, m.DSID, 1, st.HL1),
                              0);
  Call<QZProc_PDENS_MASS_LIQL>(eq, m, call(kLocDensMassLiq1), 9, 0, Args(st.T, m.DSID, 1, m.RHOML1),
                               0);
  Call<QZProc_PMOLWEIGHTL>(eq, m, call(kLocMolewtLiq1), 9, 0, Args(x1, m.DSID, m.MWL1), 0);
  // The reverse of the rigorous mode: the calls give RHOML1 and MWL1, and the link yields RHOL1.
  massDensity(kLocMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
  Call<QZProc_PENTH_MOL_WATL>(eq, m, call(kLocEnthMolLiq2), 9, 0, Args(st.T, m.DSID, st.HL2), 0);
  Call<QZProc_PDENS_MASS_WATL>(eq, m, call(kLocDensMassLiq2), 9, 0, Args(st.T, m.DSID, m.RHOML2),
                               0);
  massDensity(kLocMoleDensLiq2, m.RHOML2, MWW, m.RHOL2);
  Call<QZProc_PKLWVALUEL>(eq, m, call(kLocKlwValues), 9, 0, Args(st.T, m.DSID, m.KLW), 0);
}

}  // namespace
}  // namespace qz::liquids

// Both site tables have the same type, so the compiler would accept the wrong one; each form must
// name its own.
void QZ_PROPS_LWE::Equations(qz::EquationWalk& eq) {
  qz::liquids::LiquidWater(*this, eq, qz::liquids::kLweSites);
}
void QZ_PROPS_LWE_EXT::Equations(qz::EquationWalk& eq) {
  qz::liquids::LiquidWater(*this, eq, qz::liquids::kLweExtSites);
}
