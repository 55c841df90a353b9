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
using LweTable = Site[kLweStatements];

// Number, label, key; the two forms differ in their keys only.
// clang-format off
#define QZ_LWE_SITES(K3, K4, RH2, RD2, RMW1, RH1, RD1, RK, P21, P22, P23, LP, LH1, LD1, LMW1, LH2, \
                     LD2, LK)                                                                     \
  {{1, nullptr, 0},                                                                               \
   {2, "Comp_constraint", 0},                                                                     \
   {3, "Enth_constraint", 0},                                                                     \
   {4, "Phase_fractions", 0},                                                                     \
   {5, "Equilibrium1", 0},                                                                        \
   {6, "Equilibrium2", 0},                                                                        \
   {7, "Equilibrium3", 0},                                                                        \
   {8, "Equilibrium4", 0},                                                                        \
   {9, "Equilibrium3", K3},                                                                       \
   {10, "Equilibrium4", K4},                                                                      \
   {11, "Equilibrium5", 0},                                                                       \
   {12, "FW_constraint", 0},                                                                      \
   {13, "Rig_enth_mol_liq2", RH2},                                                                \
   {14, "Rig_dens_mol_liq2", RD2},                                                                \
   {15, "Rig_molweight1", RMW1},                                                                  \
   {16, "Rig_mole_dens_liq1", 0},                                                                 \
   {17, "Rig_mole_dens_liq2", 0},                                                                 \
   {18, "Rig_enth_mol_liq1", RH1},                                                                \
   {19, "Rig_dens_mol_liq1", RD1},                                                                \
   {20, "Rig_klwvalues", RK},                                                                     \
   {21, nullptr, P21},                                                                            \
   {22, nullptr, P22},                                                                            \
   {23, nullptr, P23},                                                                            \
   {24, "Loc_lwe_par", LP},                                                                       \
   {25, "Loc_enth_mol_liq1", LH1},                                                                \
   {26, "Loc_dens_mass_liq1", LD1},                                                               \
   {27, "Loc_molewt_liq1", LMW1},                                                                 \
   {28, "Loc_mole_dens_liq1", 0},                                                                 \
   {29, "Loc_enth_mol_liq2", LH2},                                                                \
   {30, "Loc_dens_mass_liq2", LD2},                                                               \
   {31, "Loc_mole_dens_liq2", 0},                                                                 \
   {32, "Loc_klwvalues", LK}}
constexpr LweTable kLweSites = QZ_LWE_SITES(
    127499960, 127499000, 127500344, 127500472, 127500728, 127502072, 127502648, 127501880,
    127501752, 127501816, 127501560, 127502712, 127502264, 127502840, 127502968, 127501688,
    127502456, 127501112);
constexpr LweTable kLweExtSites = QZ_LWE_SITES(
    127505656, 127506104, 127505208, 127505976, 127506872, 127508216, 127508856, 127508408,
    127507576, 127507128, 127507896, 127507832, 127508344, 127508152, 127508984, 127508664,
    127509048, 127508792);
// clang-format on
#undef QZ_LWE_SITES

template <class Model>
void LiquidWater(Model& m, EquationWalk& eq, const LweTable& sites) {
  const LiquidsState st(m, eq);
  QZ_REALPARAMETER& MWW = *m.m_globals.MWW;
  const flash::WaterSets water(eq.Read(*m.m_globals.WATERID), st.components);

  auto equation = [&](LweStatement s, int group, const Expr& residual) {
    qz::Equation(eq, sites[s], group, residual);
  };
  auto call = [&](LweStatement s) -> const Site& { return sites[s]; };
  auto massDensity = [&](LweStatement s, QZ_VarParam& rhom, QZ_VarParam& mw, QZ_VarParam& rho) {
    DensityLink(eq, sites[s], 9, rhom, mw, rho);
  };

  equation(kWaterWeight, 1, MWW - m.MWL2);
  for (QZ_StringSetIter c(st.components); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    equation(kCompConstraint, 2, At(m.Z, i) - ((st.LF1 * At(st.X1, i)) + (st.LF2 * At(st.X2, i))));
  }
  equation(kEnthConstraint, 3, m.H - ((st.LF1 * st.HL1) + (st.LF2 * st.HL2)));
  equation(kPhaseFractions, 4, 1.0 - (st.LF1 + st.LF2));
  for (QZ_StringSetIter w(water.water); w.More(); w.Next()) {
    const char* i = eq.Read(w);
    equation(kEquilibrium1, 5, At(st.X2, i) - ((m.KLW * m.EFF) * At(st.X1, i)));
  }
  LiquidPair(eq, m, st.components,
             {sites[kEquilibrium2], sites[kEquilibrium3Smooth], sites[kEquilibrium4Smooth],
              sites[kEquilibrium3Call], sites[kEquilibrium4Call], sites[kEquilibrium5]},
             6);
  for (QZ_StringSetIter c(water.others); c.More(); c.Next())
    equation(kFwConstraint, 8, EqualsZero(At(st.X2, eq.Read(c))));

  const Over x1{st.X1, st.components};
  if (Is(eq, "Rigorous", m.PROPMODE)) {
    Call<QZProc_PENTH_MOL_WAT>(eq, m, call(kRigEnthMolLiq2), 9, 0, Args(st.T, st.P, st.HL2), 0,
                               st.list);
    Call<QZProc_PDENS_MOL_WAT>(eq, m, call(kRigDensMolLiq2), 9, 0, Args(st.T, st.P, m.RHOL2), 0,
                               st.list);
    Call<QZProc_PMOLWEIGHT>(eq, m, call(kRigMolweight1), 9, 0, Args(x1, m.MWL1), 0, st.list);
    massDensity(kRigMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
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
    return;
  }
  Call<QZProc_PLWE_PAR>(eq, m, call(kLocLwePar), 9, 1,
                        Args(st.T, st.P, x1, st.LF1, st.LF2, m.KLW, st.HL1, st.HL2, m.RHOML1,
                             m.RHOML2, m.RHOL1, m.RHOL2, m.MWL1, m.DSID),
                        10, st.list);
  Call<QZProc_PENTH_MOL_LIQL>(eq, m, call(kLocEnthMolLiq1), 9, 0, Args(st.T, x1, m.DSID, 1, st.HL1),
                              0);
  Call<QZProc_PDENS_MASS_LIQL>(eq, m, call(kLocDensMassLiq1), 9, 0, Args(st.T, m.DSID, 1, m.RHOML1),
                               0);
  Call<QZProc_PMOLWEIGHTL>(eq, m, call(kLocMolewtLiq1), 9, 0, Args(x1, m.DSID, m.MWL1), 0);
  massDensity(kLocMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
  Call<QZProc_PENTH_MOL_WATL>(eq, m, call(kLocEnthMolLiq2), 9, 0, Args(st.T, m.DSID, st.HL2), 0);
  Call<QZProc_PDENS_MASS_WATL>(eq, m, call(kLocDensMassLiq2), 9, 0, Args(st.T, m.DSID, m.RHOML2),
                               0);
  massDensity(kLocMoleDensLiq2, m.RHOML2, MWW, m.RHOL2);
  Call<QZProc_PKLWVALUEL>(eq, m, call(kLocKlwValues), 9, 0, Args(st.T, m.DSID, m.KLW), 0);
}

}  // namespace
}  // namespace qz::liquids

void QZ_PROPS_LWE::Equations(qz::EquationWalk& eq) {
  qz::liquids::LiquidWater(*this, eq, qz::liquids::kLweSites);
}
void QZ_PROPS_LWE_EXT::Equations(qz::EquationWalk& eq) {
  qz::liquids::LiquidWater(*this, eq, qz::liquids::kLweExtSites);
}
