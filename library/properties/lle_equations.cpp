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
// A statement's label and its keys in the plain and the external-variable
// form.
struct LleRow {
  LleStatement statement;
  const char* label;
  int key;
  int extKey;
};
using LleTable = SiteTable<LleStatement, Site, kLleStatements>;

// Each statement's label and keys, in source order (frame/site_rows.h).
// clang-format off
constexpr LleRow kLleRows[] = {
  {kCompConstraint,     "Comp_constraint",    0,         0},
  {kEnthConstraint,     "Enth_constraint",    0,         0},
  {kPhaseFractions,     "Phase_fractions",    0,         0},
  {kEquilibrium1Mole,   "Equilibrium1",       0,         0},
  {kEquilibrium1Mass,   "Equilibrium1",       0,         0},
  {kEquilibrium1StdVol, "Equilibrium1",       0,         0},
  {kEquilibrium2,       "Equilibrium2",       0,         0},
  {kEquilibrium3Smooth, "Equilibrium3",       0,         0},
  {kEquilibrium4Smooth, "Equilibrium4",       0,         0},
  {kEquilibrium3Call,   "Equilibrium3",       127514168, 127524792},
  {kEquilibrium4Call,   "Equilibrium4",       127513528, 127524856},
  {kEquilibrium5,       "Equilibrium5",       0,         0},
  {kRigLlePar,          "Loc_lle_par",        127513720, 127523768},
  {kRigLock1,           nullptr,              0,         0},
  {kRigLock2,           nullptr,              0,         0},
  {kRigMoleDensLiq1,    "Rig_mole_dens_liq1", 0,         0},
  {kRigMoleDensLiq2,    "Rig_mole_dens_liq2", 0,         0},
  {kRigMolweight1,      "Rig_molweight1",     127515576, 127524408},
  {kRigMolweight2,      "Rig_molweight2",     127517112, 127523640},
  {kRigEnthMolLiq1,     "Rig_enth_mol_liq1",  127515832, 127523896},
  {kRigDensMolLiq1,     "Rig_dens_mol_liq1",  127516216, 127524344},
  {kRigEnthMolLiq2,     "Rig_enth_mol_liq2",  127516280, 127524216},
  {kRigDensMolLiq2,     "Rig_dens_mol_liq2",  127515320, 127523704},
  {kRigKllValues,       "Rig_kllvalues",      127517176, 127524728},
  {kRigPolyKllValues,   "Poly_kllvalues",     0,         0},
  {kRigKllValuesPol,    nullptr,              127515512, 127527096},
  {kRigEnthMolLiq1Pol,  nullptr,              127516088, 127526200},
  {kRigDensMolLiq1Pol,  nullptr,              127515704, 127526072},
  {kRigEnthMolLiq2Pol,  nullptr,              127516920, 127527416},
  {kRigDensMolLiq2Pol,  nullptr,              127516536, 127527480},
  {kLocLlePar,          "Loc_lle_par",        127516728, 127526520},
  {kLocEnthMolLiq1,     "Loc_enth_mol_liq1",  127517368, 127526328},
  {kLocDensMassLiq1,    "Loc_dens_mass_liq1", 127517560, 127527544},
  {kLocMolewtLiq1,      "Loc_molewt_liq1",    127518712, 127526456},
  {kLocMoleDensLiq1,    "Loc_mole_dens_liq1", 0,         0},
  {kLocEnthMolLiq2,     "Loc_enth_mol_liq2",  127517432, 127526584},
  {kLocDensMassLiq2,    "Loc_dens_mass_liq2", 127518200, 127526648},
  {kLocMolewtLiq2,      "Loc_molewt_liq2",    127518776, 127526712},
  {kLocMoleDensLiq2,    "Loc_mole_dens_liq2", 0,         0},
  {kLocKllValues,       "Loc_kllvalues",      127518328, 127525880},
  {kLocRigKllValues,    "Rig_kllvalues",      127518008, 127527928},
  {kLocPolyKllValues,   "Poly_kllvalues",     0,         0},
};
// clang-format on
constexpr LleTable kLleSites{kLleRows};
constexpr LleTable kLleExtSites{kLleRows, &LleRow::extKey};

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
