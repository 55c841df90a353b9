// The class dispatch union and the adsorption model of one subclass of a
// generalised LHHW kinetic class (rows in rate_glhhw.h).
//
// The union holds one adsorption model per subclass of its class when the
// class's kinetics is "GLHHW", none otherwise, and gives each its
// configuration's name and its subclass number.
#include <cmath>
#include <cstdio>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

using qz::SameText;

// The number of adsorption models of the union's class: its subclasses
// when the class's kinetics is "GLHHW", else none; none without the class.
int Subclasses(QZ_VEXCLSDISTUNION& u) {
  QZ_VEXCLSPARAMUNION* cls = qz::rates::ClassUnion(u.IRXNCFG, u.ICLS.v());
  if (cls == nullptr) return 0;
  return cls->NSUBCLS.v() * (SameText(cls->RXNCLASS.v(), "GLHHW") ? 1 : 0);
}

}  // namespace

// --- the class dispatch union ------------------------------------------------------------

void QZ_VEXCLSDISTUNION::Dimensions() { (*GLHHW).SetDim(QZ_GLHHW_SET1); }

// A union whose ICLS names no class of its configuration refuses: nothing
// assigned or registered after it. One not given a configuration yet
// serves no class and holds nothing.
int QZ_VEXCLSDISTUNION::Refusal() {
  const char* name = IRXNCFG.v();
  if (name == nullptr || name[0] == '\0' || qz::rates::ClassUnion(IRXNCFG, ICLS.v()) != nullptr)
    return 0;
  char text[128];
  std::snprintf(text, sizeof text, "no kinetic class %d in the configuration: nothing registered",
                ICLS.v());
  QZ_ReportMessage(this, text);
  return qz::kUnboundReference;
}

void QZ_VEXCLSDISTUNION::IndexSets(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  if (const int refused = Refusal()) {
    run.Refuse(refused);
    return;
  }
  run.IndexSet(1, QZ_GLHHW_SET1, QZ_IntSetValue(1, Subclasses(*this)));
}

void QZ_VEXCLSDISTUNION::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const QZ_IntSetValue models(1, Subclasses(*this));
  for (QZ_IntegerSetIter j(models); j.More(); j.Next()) {
    QZ_GLHHWCLSDIST* model = GLHHW.FindElement(j.v());
    run.Assign(2, model != nullptr ? &model->IRXNCFG : nullptr, IRXNCFG.v());
  }
  for (QZ_IntegerSetIter j(models); j.More(); j.Next()) {
    QZ_GLHHWCLSDIST* model = GLHHW.FindElement(j.v());
    run.Assign(3, model != nullptr ? &model->ISUBCLS : nullptr, j.v());
  }
}

// --- the adsorption model of one subclass ----------------------------------------------------
//
// Its parameters are the class parameters p = IRXNCFG.CLSPARAM(ICLS).
// GLHHW(ISUBCLS), found afresh at every use: without them the model
// refuses its assignments, set-up and pattern, and so it does without its
// configuration model in set-up and pattern. A concentration type that no
// DRVFORCE element stands for (ICLSCONCTYPE left unassigned when no type
// of the configuration matches the class) leaves its concentrations out of
// both views.

namespace {

constexpr int kAdsorptionPowerKey = 123911104;

QZ_GLHHWCLSPARAM* ClassParameters(QZ_GLHHWCLSDIST& m) {
  return qz::rates::ClassParameters(m.IRXNCFG, (*m.m_externals.ICLS).v(), m.ISUBCLS.v());
}

int RefuseWithoutClass(QZ_GLHHWCLSDIST& m, const char* what) {
  return qz::rates::RefuseMissingClass(m, what, (*m.m_externals.ICLS).v(), m.ISUBCLS.v());
}

template <class A, class... I>
double Element(A& array, I... indices) {
  return qz::rates::ValueOf(array.FindElement(indices...));
}

// Partial pressures in N/sqm: the only basis and unit for which the scales
// are the expression at 25 C with every active partial pressure at 1 bar.
bool PressureInNsqm(QZ_GLHHWCLSPARAM& p) {
  return SameText(p.CBASIS.v(), "Partial pressure") && SameText(p.PRESUNIT.v(), "N/sqm");
}

}  // namespace

void QZ_GLHHWCLSDIST::Dimensions() {
  (*CONCUSER).SetDim(ACTIVECOMPS);
  (*LNKADS).SetDim(ADSTERMSET);
  (*KADS).SetDim(ADSTERMSET);
  (*KADTERMSCALE).SetDim(ADSTERMSET);
  (*ADSCOMPDRVFORCETERM).SetDim(ADSTERMSET, ComponentList.Components());
}

int QZ_GLHHWCLSDIST::Refusal() {
  if (ClassParameters(*this) == nullptr) return RefuseWithoutClass(*this, "class parameters");
  if (qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v()) == nullptr)
    return RefuseWithoutClass(*this, "configuration model");
  return 0;
}

// --- helpers -------------------------------------------------------------------------------

double QZ_GLHHWCLSDIST::Prod106160712(QZ_IntegerSetIter& term, int skip) {
  QZ_GLHHWCLSPARAM* p = ClassParameters(*this);
  QZ_ADSPARAM* ap = p != nullptr ? p->ADSPARAM.FindElement(term.v()) : nullptr;
  if (ap == nullptr) return std::nan("");
  const double bar = (*m_globals.BAR_TO_N_M2).v();
  return qz::rates::ProductSkipping(ap->ACTIVECOMPS.v(), skip, [&](const char* c) {
    return std::pow(bar, Element(ap->EXPONENT, c));
  });
}

double QZ_GLHHWCLSDIST::Sigma106161232() {
  double sum = 0.0;
  const QZ_SetValue& terms = ADSTERMSET.v();
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    sum = Element(KADTERMSCALE, i.v()) * Prod106160712(i, -1) + sum;
  return sum;
}

// One result for every instance, rebuilt at each call: the caller copies
// it before the next.
QZ_SetValue& QZ_GLHHWCLSDIST::UnionFn106138832() {
  static QZ_SetValue result(YWValue::kSet);
  result.Clear(0);
  QZ_GLHHWCLSPARAM* p = ClassParameters(*this);
  if (p == nullptr) return result;
  int n = 0;
  const QZ_SetValue& terms = ADSTERMSET.v();
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    QZ_ADSPARAM* ap = p->ADSPARAM.FindElement(i.v());
    if (ap == nullptr) continue;
    const QZ_SetValue term(ap->ACTIVECOMPS.v());
    if (n == 0)
      result = term;
    else
      result += term;
    ++n;
  }
  return result;
}

double QZ_GLHHWCLSDIST::Prod125738952(QZ_IntegerSetIter& term, int skip) {
  QZ_GLHHWCLSPARAM* p = ClassParameters(*this);
  QZ_ADSPARAM* ap = p != nullptr ? p->ADSPARAM.FindElement(term.v()) : nullptr;
  if (ap == nullptr) return std::nan("");
  return qz::rates::ProductSkipping(ap->ACTIVECOMPS.v(), skip, [&](const char* c) {
    return Element(ADSCOMPDRVFORCETERM, term.v(), c);
  });
}

double QZ_GLHHWCLSDIST::Sigma125739192() {
  double sum = 0.0;
  const QZ_SetValue& terms = ADSTERMSET.v();
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    sum = Element(KADS, i.v()) * Prod125738952(i, -1) + sum;
  return sum;
}

// --- assignments ------------------------------------------------------------------------------

void QZ_GLHHWCLSDIST::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (C_TO_K, 273.15));
}

void QZ_GLHHWCLSDIST::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  QZ_GLHHWCLSPARAM* pp = ClassParameters(*this);
  if (pp == nullptr) {
    run.Refuse(RefuseWithoutClass(*this, "class parameters"));
    return;
  }
  QZ_GLHHWCLSPARAM& p = *pp;
  run.Assign(3, ADSTERMSET, QZ_IntSetValue(1, p.NADSTERM.v()));
  run.Assign(4, ACTIVECOMPS, UnionFn106138832());
  const QZ_SetValue& comps = ACTIVECOMPS.v();
  const QZ_SetValue& terms = ADSTERMSET.v();
  for (QZ_StringSetIter c(comps); c.More(); c.Next())
    run.Assign(5, qz::LowerOf(CONCUSER.FindElement(c.v())), 0);
  QZ_VEXRXNCFG& cfg = *IRXNCFG;
  const QZ_SetValue& types = cfg.CONCTYPESET.v();
  for (QZ_IntegerSetIter k(types); k.More(); k.Next()) {
    QZ_STRINGPARAMETER* phase = cfg.ACTIVECONCTYPE.FindElement(k.v(), 1);
    QZ_STRINGPARAMETER* basis = cfg.ACTIVECONCTYPE.FindElement(k.v(), 2);
    if (phase != nullptr && basis != nullptr && SameText(p.PHASE.v(), phase->v()) &&
        SameText(p.CBASIS.v(), basis->v()))
      run.Assign(6, ICLSCONCTYPE, k.v());
  }
  run.Assign(7, ADSSCALE.SPEC(), QZ_SPEC_FIXED);
  run.Assign(8, ADSSCALE, 1.0);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    run.Assign(9, qz::SpecOf(KADTERMSCALE.FindElement(i.v())), QZ_SPEC_FIXED);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    run.Assign(10, KADTERMSCALE.FindElement(i.v()), 1.0);
  const QZ_SetValue& list = ComponentList.Components().v();
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    for (QZ_StringSetIter c(list); c.More(); c.Next())
      run.Assign(11, qz::SpecOf(ADSCOMPDRVFORCETERM.FindElement(i.v(), c.v())), QZ_SPEC_FIXED);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    for (QZ_StringSetIter c(list); c.More(); c.Next())
      run.Assign(12, ADSCOMPDRVFORCETERM.FindElement(i.v(), c.v()), 1.0);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    for (QZ_StringSetIter c(list); c.More(); c.Next())
      run.Assign(13, qz::LowerOf(ADSCOMPDRVFORCETERM.FindElement(i.v(), c.v())), 0);

  // The adsorption constants at 25 C, by the law of "LnKadsTerm".
  const double t25 = (*m_globals.C_TO_K).v() + 25.0;
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    if (PressureInNsqm(p)) {
      const double a = Element(p.KADSCOEF, i.v(), 1) + Element(p.KADSCOEF, i.v(), 2) / t25;
      const double b = Element(p.KADSCOEF, i.v(), 3) * std::log(t25);
      const double c = Element(p.KADSCOEF, i.v(), 4) * t25;
      run.AssignFinite(14, KADTERMSCALE.FindElement(i.v()), std::exp(a + (b + c)));
    } else {
      run.Assign(15, KADTERMSCALE.FindElement(i.v()), 1);
    }
  }
  const double c1 = p.CONCUNITCONV1.v();
  const double c2 = p.CONCUNITCONV2.v();
  if (SameText(p.CBASIS.v(), "Partial pressure") && c2 > 0.001)
    for (QZ_StringSetIter c(comps); c.More(); c.Next())
      run.AssignFinite(16, qz::LowerOf(CONCUSER.FindElement(c.v())), (c2 * -1.0) / c1);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    QZ_ADSPARAM* ap = p.ADSPARAM.FindElement(i.v());
    if (ap == nullptr) continue;
    const QZ_SetValue& active = ap->ACTIVECOMPS.v();
    for (QZ_StringSetIter c(active); c.More(); c.Next())
      run.Assign(17, qz::SpecOf(ADSCOMPDRVFORCETERM.FindElement(i.v(), c.v())), QZ_SPEC_FREE);
  }
  if (PressureInNsqm(p) && p.NADSTERM.v() >= 1)
    run.AssignFinite(18, &ADSSCALE, std::pow(Sigma106161232(), p.ADS_POWER.v()));
  else
    run.Assign(19, ADSSCALE, 1.0);
}

// --- equations --------------------------------------------------------------------------------

void QZ_GLHHWCLSDIST::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  QZ_GLHHWCLSPARAM* pp = ClassParameters(*this);
  QZ_VEXRXNCFGMODEL* cfgm =
      qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v());
  if (pp == nullptr || cfgm == nullptr) return;
  QZ_GLHHWCLSPARAM& p = *pp;
  auto& t = *m_externals.T;
  auto& cToK = *m_globals.C_TO_K;
  const QZ_SetValue& terms = eq.Read(ADSTERMSET);

  // Group 1: the adsorption constants (statements 1 and 2).
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    QZ_REALVARIABLE* k1 = p.KADSCOEF.FindElement(i.v(), 1);
    QZ_REALVARIABLE* k2 = p.KADSCOEF.FindElement(i.v(), 2);
    QZ_REALVARIABLE* k3 = p.KADSCOEF.FindElement(i.v(), 3);
    QZ_REALVARIABLE* k4 = p.KADSCOEF.FindElement(i.v(), 4);
    if (k1 != nullptr && k2 != nullptr && k3 != nullptr && k4 != nullptr)
      eq.Equation("LnKadsTerm", 1,
                  qz::rates::LogCorrelation(At(LNKADS, i.v()), *k1, *k2, *k3, *k4, t, cToK));
    eq.Equation("KadsTerm", 1, Equals(At(KADS, i.v()), Exp(At(LNKADS, i.v()))));
  }

  // Group 2: the concentrations in the user's unit (3), of the one
  // concentration type that matches the class.
  QZ_IntSetValue type;
  type.Add(ICLSCONCTYPE.v());
  for (QZ_StringSetIter c(eq.Read(ACTIVECOMPS)); c.More(); c.Next()) {
    const char* name = eq.Read(c);
    for (QZ_IntegerSetIter k(type); k.More(); k.Next()) {
      QZ_MF2CONC* drv = (*m_externals.DRVFORCE).FindElement(k.v());
      eq.Equation(3, 2,
                  qz::rates::UserConcentration(At(CONCUSER, name),
                                               Of(qz::rates::ConcentrationOf(drv, name)),
                                               p.CONCUNITCONV2, p.CONCUNITCONV1));
    }
  }

  // Group 3: each active component's factor in each term (4, 5).
  const bool standardPower = qz::rates::Is(eq, "Standard", cfgm->POWMETHOD);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    QZ_ADSPARAM* ap = p.ADSPARAM.FindElement(i.v());
    if (ap == nullptr) continue;
    for (QZ_StringSetIter c(eq.Read(ap->ACTIVECOMPS)); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      if (standardPower)
        eq.Equation(4, 3,
                    qz::rates::RatioPower(At(ADSCOMPDRVFORCETERM, i.v(), name), At(CONCUSER, name),
                                          At(ap->EXPONENT, name)));
      else
        qz::rates::PowerCall(eq, *this, "QZ_Eqn5", 3, kAdsorptionPowerKey,
                             CONCUSER.FindElement(name), ap->EXPONENT.FindElement(name),
                             cfgm->EPSPOW, ADSCOMPDRVFORCETERM.FindElement(i.v(), name));
    }
  }

  // Group 4: the adsorption expression (6 or 7).
  if (p.NADSTERM.v() == 0) {
    eq.Equation(6, 4, -1.0 + Expr(ADSEXPRESS));
  } else {
    const Expr sum = Sigma(terms, [&](QZ_IntegerSetIter& i) {
      QZ_ADSPARAM* ap = p.ADSPARAM.FindElement(i.v());
      if (ap == nullptr) return Expr::Missing();
      return At(KADS, i.v()) * Product(eq.Read(ap->ACTIVECOMPS), [&](QZ_StringSetIter& c) {
               return At(ADSCOMPDRVFORCETERM, i.v(), eq.Read(c));
             });
    });
    eq.Equation("AdsExpressTerm", 4,
                Equals(ADSEXPRESS, (1.0 / Expr(ADSSCALE)) * Pow(sum, p.ADS_POWER)));
  }
}
