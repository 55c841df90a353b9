// The point kinetics models and the reaction dispatch union (rows in
// point_models.h): their bindings, assignments and equations.
//
// Every element is reached through a checked look-up. A missing element of
// a loop's target skips that assignment; a missing term of a sum is left out
// in both views; a missing element outside a sum skips the equation. A
// point model without its configuration model IRXNCFGMODEL(ICFG), and a
// union whose IRXN names no reaction of its configuration, refuse: nothing
// is assigned or registered after the refusal. A point model whose
// configuration leaves out an entry a reaction needs (its RXNLIST element,
// its class's kinetics, its concentration type and that type's phase and
// basis) refuses its set-up, its message naming the statement to write.
#include <cstdio>

#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

// The member counts of the tables.
static_assert((0 QZ_BODY_VEXRXNBASEMODEL(QZ_ROW_COUNT)) == 20, "VEXRXNBASEMODEL: 20 members");
static_assert((0 QZ_BODY_VEXRXNMODEL(QZ_ROW_COUNT)) == 6, "VEXRXNMODEL: 6 more members");
static_assert((0 QZ_BODY_VEXRXNDISTUNION(QZ_ROW_COUNT)) == 35, "VEXRXNDISTUNION: 35 members");
static_assert((0 QZ_BODY_VEXCLSDISTUNION(QZ_ROW_COUNT)) == 15, "VEXCLSDISTUNION: 15 members");

using qz::SameText;

// A configuration's set, or the empty set while the reference is unbound.
template <class Cfg, class Member>
const QZ_SetValue& SetOf(QZ_GLOBALSTRUCTUREREFNAME<Cfg>& cfg, Member Cfg::*member) {
  static const QZ_SetValue kNone;
  if (!qz::IsBound(cfg)) return kNone;
  return ((*cfg).*member).v();
}

// The text of a string parameter a checked look-up found; null without one.
const char* TextOf(const QZ_STRINGPARAMETER* p) { return p != nullptr ? p->v() : nullptr; }

}  // namespace

// --- QZ_VEXRXNBASEMODEL ------------------------------------------------------------------------

void QZ_VEXRXNBASEMODEL::Dimensions() {
  if (!qz::IsBound(IRXNCFG)) return;
  QZ_VEXRXNBASECFG& cfg = *IRXNCFG;
  QZ_STRINGSET& components = ComponentList.Components();
  (*Z).SetDim(cfg.ACTIVEPHASE, components);
  for (QZ_BASE_S* array : {static_cast<QZ_BASE_S*>(&RHO), static_cast<QZ_BASE_S*>(&MW),
                           static_cast<QZ_BASE_S*>(&HOLDUP), static_cast<QZ_BASE_S*>(&CATEFF)})
    array->SetDim(cfg.ACTIVEPHASE);
  for (QZ_BASE_S* array :
       {static_cast<QZ_BASE_S*>(&K), static_cast<QZ_BASE_S*>(&KREV), static_cast<QZ_BASE_S*>(&KEQ),
        static_cast<QZ_BASE_S*>(&LNKEQ), static_cast<QZ_BASE_S*>(&DRVFORCETERM),
        static_cast<QZ_BASE_S*>(&DRVFORCETERMREV), static_cast<QZ_BASE_S*>(&RATE)})
    array->SetDim(cfg.RXNSET);
  (*COMPRATE).SetDim(cfg.ACTIVEPHASE, components);
  (*QRXNCORRPHASE).SetDim(cfg.ACTIVEPHASE);
}

// Each row a loop of its own; the phase loop outside where there are two.
// With the configuration unbound the loops have nothing to run over.
void QZ_VEXRXNBASEMODEL::Assignments(qz::AssignmentRun& run) {
  const QZ_SetValue& phases = SetOf(IRXNCFG, &QZ_VEXRXNBASECFG::ACTIVEPHASE);
  const QZ_SetValue& reactions = SetOf(IRXNCFG, &QZ_VEXRXNBASECFG::RXNSET);
  const QZ_SetValue& components = ComponentList.Components().v();
  const int n = SetElementCount(components);
  for (QZ_StringSetIter p(phases); p.More(); p.Next())
    for (QZ_StringSetIter i(components); i.More(); i.Next())
      run.Assign(1, Z.FindElement(p.v(), i.v()), 1.0 / n);
  for (QZ_StringSetIter p(phases); p.More(); p.Next())
    run.Assign(2, HOLDUP.FindElement(p.v()), 0.0);
  for (QZ_StringSetIter p(phases); p.More(); p.Next())
    run.Assign(3, qz::UpperOf(HOLDUP.FindElement(p.v())), 1.01);
  for (QZ_StringSetIter p(phases); p.More(); p.Next())
    run.Assign(4, qz::SpecOf(CATEFF.FindElement(p.v())), QZ_SPEC_FIXED);
  for (QZ_StringSetIter p(phases); p.More(); p.Next())
    run.Assign(5, CATEFF.FindElement(p.v()), 1.0);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(6, KREV.FindElement(r.v()), 0.0);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(7, qz::LowerOf(KEQ.FindElement(r.v())), 0);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(8, qz::UpperOf(KEQ.FindElement(r.v())), 1e15);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(9, qz::LowerOf(LNKEQ.FindElement(r.v())), -35.0);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(10, qz::UpperOf(LNKEQ.FindElement(r.v())), 35.0);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(11, DRVFORCETERMREV.FindElement(r.v()), 0.0);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(12, RATE.FindElement(r.v()), 0.0);
  for (QZ_StringSetIter p(phases); p.More(); p.Next())
    for (QZ_StringSetIter i(components); i.More(); i.Next())
      run.Assign(13, COMPRATE.FindElement(p.v(), i.v()), 0.0);
  run.Assign(14, QRXNCORR, 0.0);
  for (QZ_StringSetIter p(phases); p.More(); p.Next())
    run.Assign(15, QRXNCORRPHASE.FindElement(p.v()), 0.0);
  run.Assign(16, QREACTION, 1.5);
  run.Assign(17, QREACTION.SPEC(), QZ_SPEC_FIXED);
}

// --- QZ_VEXRXNMODEL ----------------------------------------------------------------------------

void QZ_VEXRXNMODEL::Dimensions() {
  if (!qz::IsBound(IRXNCFG)) return;
  QZ_VEXRXNBASECFG& cfg = *IRXNCFG;
  (*RXNSTATUS).SetDim(cfg.RXNSET);
  (*DRVFORCE).SetDim(cfg.CONCTYPESET);
  (*CLSDIST).SetDim(cfg.CLSSET);
  (*RXNDIST).SetDim(cfg.RXNSET);
}

// The configuration's name goes to every sub-model's reference; the
// identities come from the configuration's lists. Rows 8 to 11 address the
// reaction unions by the names RXNLIST holds.
void QZ_VEXRXNMODEL::Assignments(qz::AssignmentRun& run) {
  const bool bound = qz::IsBound(IRXNCFG);
  const QZ_SetValue& types = SetOf(IRXNCFG, &QZ_VEXRXNBASECFG::CONCTYPESET);
  const QZ_SetValue& classes = SetOf(IRXNCFG, &QZ_VEXRXNBASECFG::CLSSET);
  const QZ_SetValue& reactions = SetOf(IRXNCFG, &QZ_VEXRXNBASECFG::RXNSET);
  const QZ_SetValue& list = SetOf(IRXNCFG, &QZ_VEXRXNBASECFG::RXNLISTSET);
  const char* name = IRXNCFG.v();
  for (QZ_IntegerSetIter c(types); c.More(); c.Next()) {
    QZ_MF2CONC* drv = DRVFORCE.FindElement(c.v());
    if (drv == nullptr) continue;
    QZ_VEXRXNBASECFG& cfg = *IRXNCFG;
    if (const char* basis = TextOf(cfg.ACTIVECONCTYPE.FindElement(c.v(), 2)))
      run.Assign(1, drv->CBASIS, basis);
    if (const char* phase = TextOf(cfg.ACTIVECONCTYPE.FindElement(c.v(), 1)))
      run.Assign(2, drv->PHASE, phase);
  }
  run.Assign(3, IDRVFORCE.IRXNCFG, name);
  for (QZ_IntegerSetIter c(classes); c.More(); c.Next())
    if (QZ_VEXCLSDISTUNION* u = CLSDIST.FindElement(c.v())) run.Assign(4, u->IRXNCFG, name);
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    if (QZ_VEXRXNDISTUNION* u = RXNDIST.FindElement(r.v())) run.Assign(5, u->IRXNCFG, name);
  if (!bound) return;
  QZ_VEXRXNBASECFG& cfg = *IRXNCFG;
  for (QZ_IntegerSetIter c(classes); c.More(); c.Next()) {
    QZ_VEXCLSDISTUNION* u = CLSDIST.FindElement(c.v());
    if (u == nullptr) continue;
    run.Assign(6, u->ICLS, c.v());
    if (const QZ_INTEGERPARAMETER* t = cfg.CLSCONCTYPE.FindElement(c.v()))
      run.Assign(7, u->ICLSCONCTYPE, t->v());
  }
  for (QZ_IntegerSetIter j(list); j.More(); j.Next()) {
    const char* n = TextOf(cfg.RXNLIST.FindElement(j.v()));
    QZ_VEXRXNDISTUNION* u = n != nullptr ? RXNDIST.FindElement(n) : nullptr;
    if (u == nullptr) continue;
    run.Assign(8, u->IRXN, n);
    if (const QZ_INTEGERPARAMETER* c = cfg.RXNCLS.FindElement(n, 1)) run.Assign(9, u->ICLS, c->v());
    if (const QZ_INTEGERPARAMETER* s = cfg.RXNCLS.FindElement(n, 2))
      run.Assign(10, u->ISUBCLS, s->v());
    if (const QZ_INTEGERPARAMETER* t = cfg.RXNCONCTYPE.FindElement(n))
      run.Assign(11, u->IRXNCONCTYPE, t->v());
  }
}

namespace {

bool HasInteger(const QZ_SetValue& set, int n) {
  for (QZ_IntegerSetIter i(set); i.More(); i.Next())
    if (i.v() == n) return true;
  return false;
}

bool HasName(const QZ_SetValue& set, const char* name) {
  for (QZ_StringSetIter i(set); i.More(); i.Next())
    if (SameText(i.v(), name)) return true;
  return false;
}

// The first entry of the configuration `cfg` (named `name`) that one of its
// reactions needs and the user left out, written into `text` as the
// statement that gives it; false when every reaction has its list entry,
// the kinetics type of its class, its concentration type and that type's
// phase and basis. (A text of the library's own: the standard string's
// blocks would come from two allocators.)
// Without them the reaction's rate would be in no equation, and the
// degrees of freedom would ask for a rate where a setting is missing.
constexpr std::size_t kMissingText = 400;
bool MissingEntry(QZ_VEXRXNBASECFG& cfg, const char* name, char (&text)[kMissingText]) {
  const QZ_SetValue& reactions = cfg.RXNSET.v();
  const QZ_SetValue& list = cfg.RXNLISTSET.v();
  for (QZ_StringSetIter r(reactions); r.More(); r.Next()) {
    const char* rxn = r.v();
    int unnamed = 0;
    bool listed = false;
    for (QZ_IntegerSetIter j(list); j.More() && !listed; j.Next()) {
      const char* n = TextOf(cfg.RXNLIST.FindElement(j.v()));
      listed = n != nullptr && SameText(n, rxn);
      if (unnamed == 0 && (n == nullptr || !HasName(reactions, n))) unnamed = j.v();
    }
    if (!listed) {
      std::snprintf(text, sizeof text,
                    "reaction \"%s\" is in no element of %s.RXNLIST: write set %s.RXNLIST(%d) %s",
                    rxn, name, name, unnamed != 0 ? unnamed : 1, rxn);
      return true;
    }
    // A reaction outside every class keeps the kinetics of its parameters
    // (RXNCLASS, "PowerLaw" by default); one in a class takes the class's.
    const QZ_INTEGERPARAMETER* cls = cfg.RXNCLS.FindElement(rxn, 1);
    const int k = cls != nullptr ? cls->v() : 0;
    const char* kinetics = TextOf(cfg.ACTIVECLS.FindElement(k));
    if (HasInteger(cfg.CLSSET.v(), k) && (kinetics == nullptr || kinetics[0] == '\0')) {
      std::snprintf(text, sizeof text,
                    "reaction \"%s\" has no kinetics: %s.ACTIVECLS(%d) is not given: write set "
                    "%s.ACTIVECLS(%d) PowerLaw (or LHHW, GLHHW, Equil, Custom)",
                    rxn, name, k, name, k);
      return true;
    }
    const QZ_INTEGERPARAMETER* type = cfg.RXNCONCTYPE.FindElement(rxn);
    const int t = type != nullptr ? type->v() : 0;
    if (!HasInteger(cfg.CONCTYPESET.v(), t)) {
      std::snprintf(text, sizeof text,
                    "reaction \"%s\" has no concentration type: %s.RXNCONCTYPE(\"%s\") is %d, "
                    "not one of 1 to NCONCTYPE: write set %s.RXNCONCTYPE(\"%s\") 1",
                    rxn, name, rxn, t, name, rxn);
      return true;
    }
    const char* phase = TextOf(cfg.ACTIVECONCTYPE.FindElement(t, 1));
    if (phase == nullptr || phase[0] == '\0') {
      QZ_StringSetIter first(cfg.ACTIVEPHASE.v());
      std::snprintf(
          text, sizeof text,
          "concentration type %d of reaction \"%s\" has no phase: %s.ACTIVECONCTYPE(%d,1) "
          "is not given: write set %s.ACTIVECONCTYPE(%d,1) %s",
          t, rxn, name, t, name, t, first.More() ? first.v() : "Vapor");
      return true;
    }
    const char* basis = TextOf(cfg.ACTIVECONCTYPE.FindElement(t, 2));
    if (basis == nullptr || basis[0] == '\0') {
      std::snprintf(
          text, sizeof text,
          "concentration type %d of reaction \"%s\" has no basis: %s.ACTIVECONCTYPE(%d,2) "
          "is not given: write set %s.ACTIVECONCTYPE(%d,2) Molarity (or another basis)",
          t, rxn, name, t, name, t);
      return true;
    }
  }
  return false;
}

}  // namespace

int QZ_VEXRXNMODEL::Refusal() {
  if (!qz::IsBound(IRXNCFG)) return qz::rates::RefuseUnboundConfiguration(this, IRXNCFG.v());
  const int icfg = ICFG.v();
  if (qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, icfg) == nullptr) {
    char text[200];
    std::snprintf(text, sizeof text, "no configuration model IRXNCFGMODEL(%d): nothing registered",
                  icfg);
    QZ_ReportMessage(this, text);
    return qz::kUnboundReference;
  }
  char missing[kMissingText];
  if (MissingEntry(*IRXNCFG, IRXNCFG.v(), missing)) {
    QZ_ReportMessage(this, missing);
    return qz::kUnboundReference;
  }
  return 0;
}

// Groups 1 to 3: the phases' molar weights, the components' generation
// rates (component outside), the heat-of-reaction corrections. A
// component without stoichiometry in a phase takes part in no reaction
// there: its rate keeps its equation, with an empty sum.
void QZ_VEXRXNMODEL::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  QZ_VEXRXNCFGMODEL* cfgp = qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, ICFG.v());
  if (cfgp == nullptr || !qz::IsBound(IRXNCFG)) return;
  QZ_VEXRXNCFGMODEL& cfg = *cfgp;
  QZ_VEXRXNBASECFG& config = *IRXNCFG;
  const QZ_SetValue& phases = eq.Read(config.ACTIVEPHASE);
  const QZ_SetValue& components = eq.Read(ComponentList);

  YWValue shared(eq.Read(cfg.ComponentList));
  shared *= components;
  for (QZ_StringSetIter p(phases); p.More(); p.Next()) {
    const char* phase = eq.Read(p);
    eq.Equation(1, 1,
                Equals(At(MW, phase) * SigmaPresent(components,
                                                    [&](QZ_StringSetIter& i) {
                                                      return At(Z, phase, eq.Read(i));
                                                    }),
                       SigmaPresent(shared, [&](QZ_StringSetIter& i) {
                         const char* c = eq.Read(i);
                         return At(cfg.MWS, c) * At(Z, phase, c);
                       })));
  }

  static const QZ_SetValue kNoReactions;
  for (QZ_StringSetIter i(components); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    for (QZ_StringSetIter p(phases); p.More(); p.Next()) {
      const char* phase = eq.Read(p);
      QZ_CSTOICHPARAM* stoich = config.CSTOICH.FindElement(phase, c);
      const QZ_SetValue& active = stoich != nullptr ? eq.Read(stoich->ACTIVERXN) : kNoReactions;
      eq.Equation(
          2, 2,
          Equals(At(COMPRATE, phase, c), (Expr(cfg.HOMFRACREAC) * At(HOLDUP, phase)) *
                                             SigmaPresent(active, [&](QZ_StringSetIter& r) {
                                               const char* rxn = eq.Read(r);
                                               return (At(cfg.TOTALACT, rxn) * At(RATE, rxn)) *
                                                      At(stoich->COEF, rxn);
                                             })));
    }
  }

  if (qz::Is(eq, "Yes", cfg.CALCHEATOFREACTION)) {
    const QZ_SetValue& reactions = eq.Read(config.RXNSET);
    for (QZ_StringSetIter p(phases); p.More(); p.Next()) {
      const char* phase = eq.Read(p);
      eq.Equation(
          3, 3, Equals(At(QRXNCORRPHASE, phase), SigmaPresent(reactions, [&](QZ_StringSetIter& r) {
                         const char* rxn = eq.Read(r);
                         return (At(cfg.DHRXNCORRPHASE, phase, rxn) * At(RATE, rxn)) *
                                At(HOLDUP, phase);
                       })));
    }
    eq.Equation(4, 3, Equals(QRXNCORR, SigmaPresent(phases, [&](QZ_StringSetIter& p) {
                               return At(QRXNCORRPHASE, eq.Read(p));
                             })));
  } else {
    for (QZ_StringSetIter p(phases); p.More(); p.Next())
      eq.Equation(5, 3, EqualsZero(At(QRXNCORRPHASE, eq.Read(p))));
    eq.Equation(6, 3, EqualsZero(QRXNCORR));
  }
}

// --- QZ_VEXRXNDISTUNION ------------------------------------------------------------------------

namespace {

// What the activity and zero-rate tests read: the reaction's parameters
// in the configuration and the configuration model. Null members when the
// look-up finds nothing.
struct ReactionView {
  const char* rxn;
  QZ_VEXRXNPARAMUNION* params;
  QZ_VEXRXNCFGMODEL* cfg;
};

ReactionView ViewOf(QZ_VEXRXNDISTUNION& u) {
  const char* rxn = u.IRXN.v();
  return {rxn, qz::rates::ReactionParameters(u.IRXNCFG, rxn),
          qz::rates::ConfigurationModel(u.m_externals.IRXNCFGMODEL, (*u.m_externals.ICFG).v())};
}

// The refusal of a union whose reaction or configuration model is missing.
int RefuseView(const QZ_VEXRXNDISTUNION& u, const ReactionView& v) {
  return qz::rates::RefuseMissing(
      u, v.params == nullptr ? "reaction in the configuration" : "configuration model", v.rxn);
}

// The status element's text, or null.
const char* Status(qz::Array_S<QZ_VEXRXNSTATUS>& statuses, const char* rxn) {
  QZ_VEXRXNSTATUS* s = statuses.FindElement(rxn);
  return s != nullptr ? s->v() : nullptr;
}

// 1 when every test holds, in order: the class is `kind`, and the reaction
// is "On" in the configuration, in the configuration model and at the
// point; the first that fails gives 0. A status element that is missing
// fails its test.
int Flag(QZ_VEXRXNDISTUNION& u, const ReactionView& v, const char* kind) {
  if (!SameText(u.RXNCLASS.v(), kind)) return 0;
  if (!SameText(v.params->STATUS.v(), "On")) return 0;
  const char* cfgStatus = Status(v.cfg->RXNSTATUS, v.rxn);
  if (cfgStatus == nullptr || !SameText(cfgStatus, "On")) return 0;
  const char* pointStatus = Status(*u.m_externals.RXNSTATUS, v.rxn);
  return pointStatus != nullptr && SameText(pointStatus, "On") ? 1 : 0;
}

// The configuration reference a rate model registers under IRXNCFG; null
// without the model or the member.
QZ_VarParamProp* ConfigurationRef(QZ_ModelType* model) {
  return model != nullptr ? dynamic_cast<QZ_VarParamProp*>(model->FindProperty("IRXNCFG"))
                          : nullptr;
}

// The five rate models in order, with their class texts.
constexpr const char* kClasses[] = {"PowerLaw", "LHHW", "GLHHW", "Equil", "Custom"};

}  // namespace

void QZ_VEXRXNDISTUNION::Dimensions() {
  (*POWERLAW).SetDim(QZ_POWERLAW_SET1);
  (*LHHW).SetDim(QZ_LHHW_SET1);
  (*GLHHW).SetDim(QZ_GLHHW_SET1);
  (*EQUIL).SetDim(QZ_EQUIL_SET1);
  (*CUSTOM).SetDim(QZ_CUSTOM_SET1);
}

// A union whose IRXN is still empty serves no reaction yet: it registers
// nothing and does not refuse.
int QZ_VEXRXNDISTUNION::Refusal() {
  const ReactionView v = ViewOf(*this);
  if (v.rxn[0] == '\0') return 0;
  return v.params == nullptr || v.cfg == nullptr ? RefuseView(*this, v) : 0;
}

// Rows 1 to 5 in both passes, then rows 6 to 14. A union that serves a
// reaction its configuration lacks, or has no configuration model, refuses
// before its first row; one whose IRXN is still empty gets empty index sets
// and the empty class.
void QZ_VEXRXNDISTUNION::IndexSets(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const ReactionView v = ViewOf(*this);
  const bool named = v.rxn[0] != '\0';
  if (named && (v.params == nullptr || v.cfg == nullptr)) {
    run.Refuse(RefuseView(*this, v));
    return;
  }
  QZ_Set* const sets[] = {&QZ_POWERLAW_SET1, &QZ_LHHW_SET1, &QZ_GLHHW_SET1, &QZ_EQUIL_SET1,
                          &QZ_CUSTOM_SET1};
  for (int k = 0; k < 5; ++k)
    run.IndexSet(k + 1, *sets[k], QZ_IntSetValue(1, named ? Flag(*this, v, kClasses[k]) : 0));
}

void QZ_VEXRXNDISTUNION::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const ReactionView v = ViewOf(*this);
  if (v.rxn[0] == '\0') {
    run.Assign(7, RXNCLASS, "");
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *v.params;
  run.Assign(6, RXNCLASS, rp.RXNCLASS.v());
  YWValue shared(rp.RXNCOMPS.v());
  shared *= ComponentList.Components().v();
  if (shared == rp.RXNCOMPS.v())
    run.Assign(8, (*m_externals.RXNSTATUS).FindElement(v.rxn), "On");
  else
    run.Assign(9, (*m_externals.RXNSTATUS).FindElement(v.rxn), "Off");
  const char* name = IRXNCFG.v();
  const auto each = [&](int k, const char* kind, auto& array) {
    const QZ_IntSetValue range(1, Flag(*this, v, kind));
    for (QZ_IntegerSetIter i(range); i.More(); i.Next())
      run.Assign(k, ConfigurationRef(array.FindElement(i.v())), name);
  };
  each(10, kClasses[0], POWERLAW);
  each(11, kClasses[1], LHHW);
  each(12, kClasses[2], GLHHW);
  each(13, kClasses[3], EQUIL);
  each(14, kClasses[4], CUSTOM);
}

// The zero rate of a reaction that is off: switched off in the
// configuration, in the configuration model or at the point, tested in that
// order.
void QZ_VEXRXNDISTUNION::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  const ReactionView v = ViewOf(*this);
  if (v.params == nullptr || v.cfg == nullptr) return;
  const char* rxn = eq.Read(IRXN);
  const char* cfgStatus = Status(v.cfg->RXNSTATUS, rxn);
  const char* pointStatus = Status(*m_externals.RXNSTATUS, rxn);
  const bool off = qz::Is(eq, "Off", v.params->STATUS) ||
                   (cfgStatus != nullptr && SameText(cfgStatus, "Off")) ||
                   (pointStatus != nullptr && SameText(pointStatus, "Off"));
  if (off) eq.Equation(1, 1, EqualsZero(At(*m_externals.RATE, rxn)));
}
