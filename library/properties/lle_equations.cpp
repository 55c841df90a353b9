// The equations of the liquid-liquid equilibrium and of its external-variable
// form: one walk in source order over each form's sites (its keys). The
// external form reaches T, P, X1, X2, LF1, LF2, HL1 and HL2 through its
// references. The key-component texts are passed over "0" and KEYCOMPS,
// only those whose element exists. Option tests read through the walk's
// view and ignore letter case.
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
enum LleStatement : int {
  kCompConstraint,
  kEnthConstraint,
  kPhaseFractions,
  kEquilibrium1Mole,
  kEquilibrium1Mass,
  kEquilibrium1StdVol,
  kEquilibrium2,
  kEquilibrium3Smooth,
  kEquilibrium4Smooth,
  kEquilibrium3Call,
  kEquilibrium4Call,
  kEquilibrium5,
  kRigLlePar,
  kRigLock1,  // "QZ_Eqn14"
  kRigLock2,  // "QZ_Eqn15"
  kRigMoleDensLiq1,
  kRigMoleDensLiq2,
  kRigMolweight1,
  kRigMolweight2,
  kRigEnthMolLiq1,
  kRigDensMolLiq1,
  kRigEnthMolLiq2,
  kRigDensMolLiq2,
  kRigKllValues,
  kRigPolyKllValues,
  kRigKllValuesPol,    // "QZ_Eqn26"
  kRigEnthMolLiq1Pol,  // "QZ_Eqn27"
  kRigDensMolLiq1Pol,  // "QZ_Eqn28"
  kRigEnthMolLiq2Pol,  // "QZ_Eqn29"
  kRigDensMolLiq2Pol,  // "QZ_Eqn30"
  kLocLlePar,
  kLocEnthMolLiq1,
  kLocDensMassLiq1,
  kLocMolewtLiq1,
  kLocMoleDensLiq1,
  kLocEnthMolLiq2,
  kLocDensMassLiq2,
  kLocMolewtLiq2,
  kLocMoleDensLiq2,
  kLocKllValues,
  kLocRigKllValues,
  kLocPolyKllValues,
  kLleStatements
};
using LleTable = Site[kLleStatements];

// Number, label, key; the two forms differ in their keys only.
// clang-format off
#define QZ_LLE_SITES(K3, K4, RPAR, RMW1, RMW2, RH1, RD1, RH2, RD2, RK, P26, P27, P28, P29, P30, LPAR, \
                     LH1, LD1, LMW1, LH2, LD2, LMW2, LK, LRK)                                          \
  {{1, "Comp_constraint", 0},       {2, "Enth_constraint", 0},      {3, "Phase_fractions", 0},       \
   {4, "Equilibrium1", 0},          {5, "Equilibrium1", 0},         {6, "Equilibrium1", 0},          \
   {7, "Equilibrium2", 0},          {8, "Equilibrium3", 0},         {9, "Equilibrium4", 0},          \
   {10, "Equilibrium3", K3},        {11, "Equilibrium4", K4},       {12, "Equilibrium5", 0},         \
   {13, "Loc_lle_par", RPAR},       {14, nullptr, 0},               {15, nullptr, 0},                \
   {16, "Rig_mole_dens_liq1", 0},   {17, "Rig_mole_dens_liq2", 0},  {18, "Rig_molweight1", RMW1},    \
   {19, "Rig_molweight2", RMW2},    {20, "Rig_enth_mol_liq1", RH1}, {21, "Rig_dens_mol_liq1", RD1},  \
   {22, "Rig_enth_mol_liq2", RH2},  {23, "Rig_dens_mol_liq2", RD2}, {24, "Rig_kllvalues", RK},       \
   {25, "Poly_kllvalues", 0},       {26, nullptr, P26},             {27, nullptr, P27},              \
   {28, nullptr, P28},              {29, nullptr, P29},             {30, nullptr, P30},              \
   {31, "Loc_lle_par", LPAR},       {32, "Loc_enth_mol_liq1", LH1}, {33, "Loc_dens_mass_liq1", LD1}, \
   {34, "Loc_molewt_liq1", LMW1},   {35, "Loc_mole_dens_liq1", 0},  {36, "Loc_enth_mol_liq2", LH2},  \
   {37, "Loc_dens_mass_liq2", LD2}, {38, "Loc_molewt_liq2", LMW2},  {39, "Loc_mole_dens_liq2", 0},   \
   {40, "Loc_kllvalues", LK},       {41, "Rig_kllvalues", LRK},     {42, "Poly_kllvalues", 0}}
constexpr LleTable kLleSites = QZ_LLE_SITES(
    127514168, 127513528, 127513720, 127515576, 127517112, 127515832, 127516216, 127516280,
    127515320, 127517176, 127515512, 127516088, 127515704, 127516920, 127516536, 127516728,
    127517368, 127517560, 127518712, 127517432, 127518200, 127518776, 127518328, 127518008);
constexpr LleTable kLleExtSites = QZ_LLE_SITES(
    127524792, 127524856, 127523768, 127524408, 127523640, 127523896, 127524344, 127524216,
    127523704, 127524728, 127527096, 127526200, 127526072, 127527416, 127527480, 127526520,
    127526328, 127527544, 127526456, 127526584, 127526648, 127526712, 127525880, 127527928);
// clang-format on
#undef QZ_LLE_SITES

template <class Model>
void LiquidLiquid(Model& m, EquationWalk& eq, const LleTable& sites) {
  const LiquidsState st(m, eq);
  QZ_REALPARAMETER& C_TO_K = *m.m_globals.C_TO_K;
  const int g = 7;  // the properties' group

  auto equation = [&](LleStatement s, int group, const Expr& residual) {
    qz::Equation(eq, sites[s], group, residual);
  };
  auto call = [&](LleStatement s) -> const Site& { return sites[s]; };
  auto each = [&](auto&& body) {
    for (QZ_StringSetIter c(st.components); c.More(); c.Next()) body(eq.Read(c));
  };
  // st.X2(i) W(i) (sum st.X1 W) (1 + LOCK2) = (1 + LOCK1) EFF(i) K(i) st.X1(i) W(i) (sum st.X2 W):
  // the mole-fraction relation between the weighted fractions.
  auto weighted = [&](LleStatement s, auto& W) {
    each([&](const char* i) {
      auto sum = [&](auto& X) {
        return Sigma(st.components, [&](QZ_StringSetIter& c) {
          const char* j = eq.Read(c);
          return At(X, j) * At(W, j);
        });
      };
      equation(s, 4,
               (At(st.X2, i) * At(W, i)) * (sum(st.X1) * (1 + m.LOCK2)) -
                   (((1 + m.LOCK1) * At(m.EFF, i)) *
                    ((At(m.K, i) * At(st.X1, i)) * (At(W, i) * sum(st.X2)))));
    });
  };
  auto correlation = [&](LleStatement s) {
    each([&](const char* i) {
      equation(s, g,
               At(m.K, i) - Exp((At(m.KLL_A, i) + (At(m.KLL_B, i) / (st.T + C_TO_K))) +
                                ((At(m.KLL_C, i) * Ln(st.T + C_TO_K)) +
                                 (At(m.KLL_D, i) * (st.T + C_TO_K)))));
    });
  };
  auto massDensity = [&](LleStatement s, QZ_VarParam& rhom, QZ_VarParam& mw, QZ_VarParam& rho) {
    DensityLink(eq, sites[s], g, rhom, mw, rho);
  };
  const Over x1{st.X1, st.components};
  const Over x2{st.X2, st.components};
  const Over k{m.K, st.components};
  // The local parameters, with the key-component texts over "0" and
  // KEYCOMPS, which live until the call has passed them.
  auto parameters = [&](LleStatement s) {
    const QZ_StrSetValue keys = flash::KeyComponentSet(eq.Read(m.KEYCOMPS));
    Call<QZProc_PLLEKC_PAR>(eq, m, call(s), g, 1,
                            Args(st.T, st.P, x1, x2, st.LF1, st.LF2, k, st.HL1, st.HL2, m.RHOML1,
                                 m.RHOML2, m.RHOL1, m.RHOL2, m.MWL1, m.MWL2, m.LIQIDMETHOD,
                                 Over{m.KEYCOMPSA, keys}, m.DSID, m.LOCK1, m.LOCK2),
                            20, st.list);
  };

  each([&](const char* i) {
    equation(kCompConstraint, 1, At(m.Z, i) - ((st.LF1 * At(st.X1, i)) + (st.LF2 * At(st.X2, i))));
  });
  equation(kEnthConstraint, 2, m.H - ((st.LF1 * st.HL1) + (st.LF2 * st.HL2)));
  equation(kPhaseFractions, 3, 1.0 - (st.LF1 + st.LF2));
  if (Is(eq, "Mole", m.KLLBASIS)) {
    each([&](const char* i) {
      equation(kEquilibrium1Mole, 4,
               (At(st.X2, i) * (1 + m.LOCK2)) -
                   (((1 + m.LOCK1) * At(m.EFF, i)) * (At(m.K, i) * At(st.X1, i))));
    });
  } else if (Is(eq, "Mass", m.KLLBASIS)) {
    weighted(kEquilibrium1Mass, m.MWC);
  } else if (Is(eq, "StdVol", m.KLLBASIS)) {
    weighted(kEquilibrium1StdVol, m.VLSTDC);
  }
  LiquidPair(eq, m, st.components,
             {sites[kEquilibrium2], sites[kEquilibrium3Smooth], sites[kEquilibrium4Smooth],
              sites[kEquilibrium3Call], sites[kEquilibrium4Call], sites[kEquilibrium5]},
             5);

  const bool byProperty = Is(eq, "Property method", m.KLLSPEC);
  const bool byRigorous = Is(eq, "Property method, rigorous", m.KLLSPEC);
  if (Is(eq, "Rigorous", m.PROPMODE)) {
    const bool plain = Is(eq, "No", m.POLYMERPROP);
    if (plain && Is(eq, "On", m.LLSTABILITYCHECK)) {
      parameters(kRigLlePar);
    } else {
      equation(kRigLock1, g, EqualsZero(m.LOCK1));
      equation(kRigLock2, g, EqualsZero(m.LOCK2));
    }
    massDensity(kRigMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
    massDensity(kRigMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
    Call<QZProc_PMOLWEIGHT>(eq, m, call(kRigMolweight1), g, 0, Args(x1, m.MWL1), 0, st.list);
    Call<QZProc_PMOLWEIGHT>(eq, m, call(kRigMolweight2), g, 0, Args(x2, m.MWL2), 0, st.list);
    if (plain) {
      Call<QZProc_PENTH_MOL_LIQ>(eq, m, call(kRigEnthMolLiq1), g, 0, Args(st.T, st.P, x1, st.HL1),
                                 0, st.list);
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, call(kRigDensMolLiq1), g, 0, Args(st.T, st.P, x1, m.RHOL1),
                                 0, st.list);
      Call<QZProc_PENTH_MOL_LIQ>(eq, m, call(kRigEnthMolLiq2), g, 0, Args(st.T, st.P, x2, st.HL2),
                                 0, st.list);
      Call<QZProc_PDENS_MOL_LIQ>(eq, m, call(kRigDensMolLiq2), g, 0, Args(st.T, st.P, x2, m.RHOL2),
                                 0, st.list);
      if (byProperty || byRigorous)
        Call<QZProc_PKLLVALUES>(eq, m, call(kRigKllValues), g, 0, Args(st.T, st.P, x1, x2, k), 0,
                                st.list);
      else
        correlation(kRigPolyKllValues);
    } else {
      const Over sflowc{m.SFLOWC, st.segments};
      Call<QZProc_PKLLVALUESP_MOL>(eq, m, call(kRigKllValuesPol), g, 0,
                                   Args(st.T, st.P, x1, m.ZMOMC, sflowc, m.SMOMC, x2, k), 0,
                                   st.list);
      Call<QZProc_PENTH_MOL_LIQP>(eq, m, call(kRigEnthMolLiq1Pol), g, 0,
                                  Args(st.T, st.P, x1, m.ZMOMC, sflowc, m.SMOMC, st.HL1), 0,
                                  st.list);
      Call<QZProc_PDENS_MOL_LIQP>(eq, m, call(kRigDensMolLiq1Pol), g, 0,
                                  Args(st.T, st.P, x1, m.ZMOMC, sflowc, m.SMOMC, m.RHOL1), 0,
                                  st.list);
      Call<QZProc_PENTH_MOL_LIQP>(eq, m, call(kRigEnthMolLiq2Pol), g, 0,
                                  Args(st.T, st.P, x2, m.ZMOMC, sflowc, m.SMOMC, st.HL2), 0,
                                  st.list);
      Call<QZProc_PDENS_MOL_LIQP>(eq, m, call(kRigDensMolLiq2Pol), g, 0,
                                  Args(st.T, st.P, x2, m.ZMOMC, sflowc, m.SMOMC, m.RHOL2), 0,
                                  st.list);
    }
    return;
  }
  parameters(kLocLlePar);
  Call<QZProc_PENTH_MOL_LIQL>(eq, m, call(kLocEnthMolLiq1), g, 0, Args(st.T, x1, m.DSID, 1, st.HL1),
                              0);
  Call<QZProc_PDENS_MASS_LIQL>(eq, m, call(kLocDensMassLiq1), g, 0, Args(st.T, m.DSID, 1, m.RHOML1),
                               0);
  Call<QZProc_PMOLWEIGHTL>(eq, m, call(kLocMolewtLiq1), g, 0, Args(x1, m.DSID, m.MWL1), 0);
  massDensity(kLocMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
  Call<QZProc_PENTH_MOL_LIQL>(eq, m, call(kLocEnthMolLiq2), g, 0, Args(st.T, x2, m.DSID, 2, st.HL2),
                              0);
  Call<QZProc_PDENS_MASS_LIQL>(eq, m, call(kLocDensMassLiq2), g, 0, Args(st.T, m.DSID, 2, m.RHOML2),
                               0);
  Call<QZProc_PMOLWEIGHTL>(eq, m, call(kLocMolewtLiq2), g, 0, Args(x2, m.DSID, m.MWL2), 0);
  massDensity(kLocMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
  if (byProperty)
    Call<QZProc_PKLLVALUESL>(eq, m, call(kLocKllValues), g, 0, Args(st.T, m.DSID, k), 0);
  else if (byRigorous)
    Call<QZProc_PKLLVALUES>(eq, m, call(kLocRigKllValues), g, 0, Args(st.T, st.P, x1, x2, k), 0,
                            st.list);
  else
    correlation(kLocPolyKllValues);
}

}  // namespace
}  // namespace qz::liquids

void QZ_PROPS_LLE::Equations(qz::EquationWalk& eq) {
  qz::liquids::LiquidLiquid(*this, eq, qz::liquids::kLleSites);
}
void QZ_PROPS_LLE_EXT::Equations(qz::EquationWalk& eq) {
  qz::liquids::LiquidLiquid(*this, eq, qz::liquids::kLleExtSites);
}
