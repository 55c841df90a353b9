// The generalised LHHW rate model (rows in rate_glhhw.h): its bindings,
// assignments, product helpers and equations.
//
// Every path into the configuration goes through the kit's checked
// look-ups (rate_kit.h): without the reaction's parameters, its generalised
// LHHW coefficients or the configuration model the model refuses its
// assignments, set-up and pattern. The adsorption expression comes from
// the adsorption model CLSDIST(ICLS).GLHHW(ISUBCLS); a subclass that has no
// such model leaves the rate out, in the assignments and in both views, as
// does a catalyst-weight rate whose phase has no HOLDUP or CATEFF element.
#include <cmath>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of the table: 4 global links, 22 external references
// and 10 members of its own.
static_assert(qz::links::GLHHWRXNRATE::kCount == 4 && (0 QZ_BODY_GLHHWRXNRATE(QZ_ROW_COUNT)) == 36,
              "generalised LHHW rate model: 36 members");

using qz::SameText;
using qz::rates::ElementValue;
using qz::rates::HoldsEquilibrium;

constexpr int kForwardPowerKey = 123931200;
constexpr int kReversePowerKey = 123934208;

using qz::rates::ParametersOf;

QZ_VEXRXNCFGMODEL* ConfigurationModel(QZ_GLHHWRXNRATE& m) {
  return qz::rates::ConfigurationModel(m.m_externals.IRXNCFGMODEL, (*m.m_externals.ICFG).v());
}

QZ_GLHHWCLSDIST* ClassModel(QZ_GLHHWRXNRATE& m) {
  return qz::rates::ClassModel(m.m_externals.CLSDIST, (*m.m_externals.ICLS).v(),
                               (*m.m_externals.ISUBCLS).v());
}

// What the model cannot do without, by name; null when all is there.
const char* Missing(QZ_GLHHWRXNRATE& m, const char* reaction) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(m, reaction);
  if (rp == nullptr) return "reaction parameters";
  if (qz::rates::GlhhwCoefficients(*rp) == nullptr) return "generalised LHHW coefficients";
  if (ConfigurationModel(m) == nullptr) return "configuration model";
  return nullptr;
}

}  // namespace

// --- binding ------------------------------------------------------------------------------

void QZ_GLHHWRXNRATE::Dimensions() {
  if (QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this)) {
    (*COMPDRVFORCETERM).SetDim(rp->ACTIVECOMPS);
    (*COMPDRVFORCETERMREV).SetDim(rp->ACTIVECOMPSREV);
  }
  (*CONCUSER).SetDim(ACTIVECOMPS);
  (*EQUILCALC).SetDim(QZ_EQUILCALC_SET1);
}

int QZ_GLHHWRXNRATE::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  if (const char* what = Missing(*this, reaction))
    return qz::rates::RefuseMissing(*this, what, reaction);
  return 0;
}

// --- product helpers -------------------------------------------------------------------------

double QZ_GLHHWRXNRATE::Prod106662840(int skip) {
  return qz::rates::ForwardPressureScale(*this, skip);
}
double QZ_GLHHWRXNRATE::Prod106663960(int skip) { return qz::rates::ForwardProduct(*this, skip); }
double QZ_GLHHWRXNRATE::Prod106680400(int skip) { return qz::rates::ReverseProduct(*this, skip); }

double QZ_GLHHWRXNRATE::Prod125989496(int skip) { return Prod106663960(skip); }
double QZ_GLHHWRXNRATE::Prod125992728(int skip) { return Prod106680400(skip); }

// --- assignments ------------------------------------------------------------------------------

void QZ_GLHHWRXNRATE::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (C_TO_K, 273.15), (HR_TO_S, 3600.0),
                   (R, 8.31433));
}

void QZ_GLHHWRXNRATE::IndexSets(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* reaction = (*m_externals.IRXN).v();
  if (const char* what = Missing(*this, reaction)) {
    run.Refuse(qz::rates::RefuseMissing(*this, what, reaction));
    return;
  }
  run.IndexSet(5, QZ_EQUILCALC_SET1, HoldsEquilibrium(*ParametersOf(*this, reaction)));
}

void QZ_GLHHWRXNRATE::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* rxn = (*m_externals.IRXN).v();
  if (const char* what = Missing(*this, rxn)) {
    run.Refuse(qz::rates::RefuseMissing(*this, what, rxn));
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *ParametersOf(*this, rxn);
  QZ_GLHHWRXNPARAM& gl = *qz::rates::GlhhwCoefficients(rp);
  QZ_VEXRXNCFGMODEL& cfgm = *ConfigurationModel(*this);

  qz::rates::AssignDrivingForceConstants(run, *this, 6);
  qz::rates::AssignTermBounds(run, *this, rp, 8);
  qz::rates::AssignActiveComponents(run, *this, rp, 10);
  qz::rates::AssignConcentrationBounds(run, *this, 11);
  qz::rates::AssignFixedScale(run, DRVSCALE, 12);
  qz::rates::AssignEquilibriumConfiguration(run, *this, rp, 14);

  const double cToK = (*m_globals.C_TO_K).v();
  const double tk = (*m_externals.T).v() + cToK;
  qz::rates::AssignRateConstant(run, 15, (*m_externals.K).FindElement(rxn), rp, tk, cToK,
                                (*m_globals.R).v());

  qz::rates::AssignUserConcentrations(run, *this, rp, ACTIVECOMPS.v(), 18);
  // No other scale than 13's 1.0 for any other basis or unit.
  qz::rates::AssignForwardTerms(run, *this, rp, rxn, {20, 21, 0, 22});

  qz::rates::AssignReverse(run, *this, rp, &gl, rxn, tk, 23, true,
                           [&] { return Prod106680400(-1); });

  // The rate divides by the adsorption expression of the class model.
  QZ_GLHHWCLSDIST* cm = ClassModel(*this);
  if (cm == nullptr) return;
  const double ads = cm->ADSEXPRESS.v();
  const double scale = DRVSCALE.v() / cm->ADSSCALE.v();
  qz::rates::AssignReactionRate(
      run, *this, rp, rxn, 34,
      [&](double net, double hr) {
        return (1.0 / (ads + 1e-5)) * scale * ((hr * rp.RATEUNITCONV.v()) * net);
      },
      [&](double net, double hr, double holdup, double catEff) {
        return (1.0 / (ads * holdup + 1e-5)) * scale *
               ((hr * rp.RATEUNITCONV.v()) *
                (((1.0 - cfgm.BEDVOIDAGE.v()) * cfgm.CATDENSITY.v()) * (catEff * net)));
      });
}

// --- equations --------------------------------------------------------------------------------

void QZ_GLHHWRXNRATE::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::rates::Is;
  const char* rxn = eq.Read(*m_externals.IRXN);
  if (Missing(*this, rxn) != nullptr) return;
  QZ_VEXRXNPARAMUNION& rp = *ParametersOf(*this, rxn);
  QZ_GLHHWRXNPARAM& gl = *qz::rates::GlhhwCoefficients(rp);
  QZ_VEXRXNCFGMODEL& cfgm = *ConfigurationModel(*this);
  const bool pn = Is(eq, "Partial pressure", rp.CBASIS) && Is(eq, "N/sqm", rp.PRESUNIT);
  const bool standardPower = Is(eq, "Standard", cfgm.POWMETHOD);

  // Group 1: the forward rate constant (statements 1 to 5).
  qz::rates::RateConstantEquations(eq, *this, rp, rxn, 1, pn);

  // Group 2: the concentrations in the user's unit (6), forward and reverse
  // components alike.
  qz::rates::UserConcentrationEquations(eq, *this, rp, "ConcU", 2);

  // Group 3: the forward contributions (7, 8); group 4: the forward
  // driving force (9).
  qz::rates::ForwardEquations(eq, *this, rp, rxn, standardPower, false, cfgm.EPSPOW,
                              {3, 7, 0, 0, "QZ_Eqn8", kForwardPowerKey, 4});

  // Group 5: the reverse part (10 to 21).
  qz::rates::ReverseEquations(eq, *this, rp, &gl, cfgm.EPSPOW, standardPower, rxn,
                              {5, 13, 16, "QZ_Eqn17", kReversePowerKey, 19, false});

  // Group 6: the reaction rate over the class model's adsorption
  // expression (22, 23); none without the class model.
  QZ_GLHHWCLSDIST* cm = ClassModel(*this);
  const Expr ads = Of(cm != nullptr ? &cm->ADSEXPRESS : nullptr);
  const Expr scale = Of(cm != nullptr ? &cm->ADSSCALE : nullptr);
  qz::rates::ReactionRateEquation(eq, *this, rp, cfgm, rxn, 6,
                                  {At(*m_externals.RATE, rxn) * ads, &scale});
}
