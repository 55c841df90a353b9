// The power-law rate model (rows in rate_models.h): its bindings,
// assignments, product helpers and equations.
//
// Every path into the configuration goes through the kit's checked
// look-ups (rate_kit.h): without the reaction's parameters or the
// configuration model the model refuses its assignments, set-up and
// pattern. A catalyst-weight rate whose phase has no HOLDUP or CATEFF
// element is left out, in the assignments and in both views.
#include <cmath>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of the table: 4 global links, 22 external references
// and 10 members of its own.
static_assert(qz::links::POWERLAWRXNRATE::kCount == 4 &&
                  (0 QZ_BODY_POWERLAWRXNRATE(QZ_ROW_COUNT)) == 36,
              "power-law rate model: 36 members");

using qz::SameText;
using qz::rates::ElementValue;

constexpr int kForwardPowerKey = 123920192;
constexpr int kReversePowerKey = 123921920;

using qz::rates::ParametersOf;

}  // namespace

// --- binding ------------------------------------------------------------------------------

void QZ_POWERLAWRXNRATE::Dimensions() {
  (*EQUILCALC).SetDim(QZ_EQUILCALC_SET1);
  if (QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this)) {
    (*COMPDRVFORCETERM).SetDim(rp->ACTIVECOMPS);
    (*COMPDRVFORCETERMREV).SetDim(rp->ACTIVECOMPSREV);
  }
  (*CONCUSER).SetDim(ACTIVECOMPS);
}

int QZ_POWERLAWRXNRATE::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  if (ParametersOf(*this, reaction) == nullptr)
    return qz::rates::RefuseMissing(*this, "reaction parameters", reaction);
  if (qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v()) == nullptr)
    return qz::rates::RefuseMissing(*this, "configuration model", reaction);
  return 0;
}

// --- product helpers -------------------------------------------------------------------------

double QZ_POWERLAWRXNRATE::Prod106212664(int skip) {
  return qz::rates::ReverseProduct(*this, skip);
}
double QZ_POWERLAWRXNRATE::Prod106259784(int skip) {
  return qz::rates::ForwardPressureScale(*this, skip);
}
double QZ_POWERLAWRXNRATE::Prod106262384(int skip) {
  return qz::rates::ForwardProduct(*this, skip);
}

double QZ_POWERLAWRXNRATE::Prod124953560(int skip) { return Prod106262384(skip); }
double QZ_POWERLAWRXNRATE::Prod124956728(int skip) { return Prod106212664(skip); }

// --- assignments ------------------------------------------------------------------------------

void QZ_POWERLAWRXNRATE::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (C_TO_K, 273.15), (HR_TO_S, 3600.0),
                   (R, 8.31433));
}

void QZ_POWERLAWRXNRATE::IndexSets(qz::AssignmentRun& run) {
  qz::rates::IndexEquilibrium(run, *this);
}

void QZ_POWERLAWRXNRATE::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* rxn = (*m_externals.IRXN).v();
  QZ_VEXRXNPARAMUNION* rpp = ParametersOf(*this, rxn);
  QZ_VEXRXNCFGMODEL* cfgm =
      qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v());
  if (rpp == nullptr || cfgm == nullptr) {
    run.Refuse(qz::rates::RefuseMissing(
        *this, rpp == nullptr ? "reaction parameters" : "configuration model", rxn));
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *rpp;

  qz::rates::AssignDrivingForceConstants(run, *this, 6);
  qz::rates::AssignEquilibriumConfiguration(run, *this, rp, 8);
  qz::rates::AssignTermBounds(run, *this, rp, 9);
  qz::rates::AssignActiveComponents(run, *this, rp, 11);
  qz::rates::AssignConcentrationBounds(run, *this, 12);
  qz::rates::AssignFixedScale(run, DRVSCALE, 13);

  const double cToK = (*m_globals.C_TO_K).v();
  const double tk = (*m_externals.T).v() + cToK;
  qz::rates::AssignRateConstant(run, 15, (*m_externals.K).FindElement(rxn), rp, tk, cToK,
                                (*m_globals.R).v());

  qz::rates::AssignUserConcentrations(run, *this, rp, ACTIVECOMPS.v(), 18);
  qz::rates::AssignForwardTerms(run, *this, rp, rxn, {20, 21, 22, 23});

  qz::rates::AssignReverse(run, *this, rp, rp.POWERLAW.FindElement(1), rxn, tk, 24, true,
                           [&] { return Prod106212664(-1); });

  const double voidage = cfgm->BEDVOIDAGE.v();
  const double density = cfgm->CATDENSITY.v();
  qz::rates::AssignReactionRate(
      run, *this, rp, rxn, 35,
      [&](double net, double hr) { return (hr * rp.RATEUNITCONV.v()) * (DRVSCALE.v() * net); },
      [&](double net, double hr, double holdup, double catEff) {
        return ((1.0 / (holdup + 1e-05)) * hr) * ((rp.RATEUNITCONV.v() * DRVSCALE.v()) *
                                                  (((1.0 - voidage) * density) * (catEff * net)));
      });
}

// --- equations --------------------------------------------------------------------------------

void QZ_POWERLAWRXNRATE::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::rates::Is;
  const char* rxn = eq.Read(*m_externals.IRXN);
  QZ_VEXRXNPARAMUNION* rpp = ParametersOf(*this, rxn);
  QZ_VEXRXNCFGMODEL* cfgm =
      qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v());
  if (rpp == nullptr || cfgm == nullptr) return;
  QZ_VEXRXNPARAMUNION& rp = *rpp;
  const bool pn = Is(eq, "Partial pressure", rp.CBASIS) && Is(eq, "N/sqm", rp.PRESUNIT);
  const bool pf = Is(eq, "Partial pressure", rp.CBASIS) || Is(eq, "Fugacity", rp.CBASIS);
  const bool standardPower = Is(eq, "Standard", cfgm->POWMETHOD);

  // Group 1: the forward rate constant (statements 1 to 5).
  qz::rates::RateConstantEquations(eq, *this, rp, rxn, 1, pn);

  // Group 2: the concentrations in the user's unit (6).
  qz::rates::UserConcentrationEquations(eq, *this, rp, 6, 2);

  // Group 3: the forward contributions (7 to 9); group 4: the forward
  // driving force (10).
  qz::rates::ForwardEquations(eq, *this, rp, rxn, standardPower, pf, cfgm->EPSPOW,
                              {3, 0, 7, 8, "QZ_Eqn9", kForwardPowerKey, 4});

  // Group 5: the reverse part (11 to 22).
  qz::rates::ReverseEquations(eq, *this, rp, rp.POWERLAW.FindElement(1), cfgm->EPSPOW,
                              standardPower, rxn,
                              {5, 14, 17, "QZ_Eqn18", kReversePowerKey, 20, false});

  // Group 6: the reaction rate (23, 24).
  qz::rates::ReactionRateEquation(eq, *this, rp, *cfgm, rxn, 6, {At(*m_externals.RATE, rxn)});
}
