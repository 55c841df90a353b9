// The configuration model's binding, assignments and equations (rows in
// configuration_models.h).
//
// The model reads its configuration through IRXNCFG. Before its holder names
// one (IRXNCFG empty) the arrays over the configuration's sets stay unbound,
// nothing of the configuration is read and nothing is registered; a name the
// host has bound to no structure refuses the model's assignments, set-up and
// pattern with a message naming it.
#include <cmath>
#include <cstdio>

#include "base/expression.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "frame/walk_kit.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

#define QZ_CFGM_COUNT_ROW(KIND, ...) QZ_CFGM_COUNT_ROW_##KIND(__VA_ARGS__)
#define QZ_CFGM_COUNT_ROW_LINKS(HOLDER) +qz::links::HOLDER::kCount
#define QZ_CFGM_COUNT_ROW_EXTERNALS(...) +QZ_REF_COUNT(__VA_ARGS__)
#define QZ_CFGM_COUNT_ROW_MEMBER(...) +1
#define QZ_CFGM_COUNT_ROW_REGISTER(...) +1
#define QZ_CFGM_COUNT_ROW_DECLARE(...)
#define QZ_CFGM_COUNT_ROW_GLOBAL_DEFAULTS(...)
#define QZ_CFGM_COUNT_ROW_INDEX_SETS(...)
#define QZ_CFGM_COUNT_ROW_ASSIGNMENTS(...)
#define QZ_CFGM_COUNT_ROW_EQUATIONS(...)
#define QZ_CFGM_COUNT_ROW_DIMENSIONS(...)
#define QZ_CFGM_COUNT_ROW_USABLE(...)
#define QZ_CFGM_MEMBERS(NAME) (0 QZ_TYPE_ROWS(NAME, QZ_CFGM_COUNT_ROW))
static_assert(QZ_CFGM_MEMBERS(VEXRXNBASECFGMODEL) == 12, "VEXRXNBASECFGMODEL: 12 members");
static_assert(QZ_CFGM_MEMBERS(VEXRXNCFGMODEL) == 9, "VEXRXNCFGMODEL: 9 members of its own");
static_assert(QZ_CFGM_MEMBERS(CALCDHRXN) == 20, "CALCDHRXN: 20 members");
#undef QZ_CFGM_MEMBERS
#undef QZ_CFGM_COUNT_ROW_USABLE
#undef QZ_CFGM_COUNT_ROW_DIMENSIONS
#undef QZ_CFGM_COUNT_ROW_EQUATIONS
#undef QZ_CFGM_COUNT_ROW_ASSIGNMENTS
#undef QZ_CFGM_COUNT_ROW_INDEX_SETS
#undef QZ_CFGM_COUNT_ROW_GLOBAL_DEFAULTS
#undef QZ_CFGM_COUNT_ROW_DECLARE
#undef QZ_CFGM_COUNT_ROW_REGISTER
#undef QZ_CFGM_COUNT_ROW_MEMBER
#undef QZ_CFGM_COUNT_ROW_EXTERNALS
#undef QZ_CFGM_COUNT_ROW_LINKS
#undef QZ_CFGM_COUNT_ROW

using qz::SameText;

// The configuration the model reads, null while there is none bound.
QZ_VEXRXNBASECFG* Configuration(QZ_VEXRXNBASECFGMODEL& model) {
  return qz::IsBound(model.IRXNCFG) ? &*model.IRXNCFG : nullptr;
}

// The current value of a variable a checked look-up found; NaN without one.
double ValueOf(const QZ_VarParam* element) {
  return element != nullptr ? element->CurrentValue().Real() : std::nan("");
}

// The heat-of-reaction element's configuration reference, property option,
// primary phase and heat capacity of a component: null without the element.
QZ_VarParamProp* ConfigurationOf(QZ_CALCDHRXN* element) {
  return element != nullptr ? &element->IRXNCFG : nullptr;
}
QZ_VarParamProp* PropertyOptionOf(QZ_CALCDHRXN* element) {
  return element != nullptr ? &element->PROPOPTION : nullptr;
}
QZ_VarParamProp* PrimaryPhaseOf(QZ_CALCDHRXN* element, const char* component) {
  return element != nullptr ? element->COMPPRIMARYPHASE.FindElement(component) : nullptr;
}
QZ_VarParamProp* HeatCapacityOf(QZ_CALCDHRXN* element, const char* component) {
  return element != nullptr ? element->CPMC.FindElement(component) : nullptr;
}

// {1} while heats of reaction are asked for, else {}: the numbers of the
// heat-of-reaction elements, formed from the switch as it reads now.
QZ_IntSetValue HeatOfReactionElements(const char* calculate) {
  return QZ_IntSetValue(1, SameText(calculate, "Yes") ? 1 : 0);
}

}  // namespace

// A configuration named and not bound refuses; no name yet is no refusal.
int QZ_VEXRXNBASECFGMODEL::Refusal() {
  if (IRXNCFG.v()[0] == '\0' || qz::IsBound(IRXNCFG)) return 0;
  return qz::rates::RefuseUnboundConfiguration(this, IRXNCFG.v());
}

void QZ_VEXRXNBASECFGMODEL::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*MWS).SetDim(components);
  if (qz::IsBound(IRXNCFG)) {
    QZ_VEXRXNBASECFG& configuration = *IRXNCFG;
    (*DHRXNREF).SetDim(configuration.RXNSET);
    (*DHRXNCORR).SetDim(configuration.RXNSET);
    (*DHRXNCORRPHASE).SetDim(configuration.ACTIVEPHASE, configuration.RXNSET);
  }
  (*CPMC).SetDim(components);
  (*COMPPRIMARYPHASE).SetDim(components);
  if (qz::IsBound(IRXNCFG)) (*HREACTION).SetDim((*IRXNCFG).RXNSET);
}

void QZ_VEXRXNCFGMODEL::Dimensions() {
  if (qz::IsBound(IRXNCFG)) {
    QZ_VEXRXNBASECFG& configuration = *IRXNCFG;
    (*RXNACT).SetDim(configuration.RXNACTDEF);
    (*TOTALACT).SetDim(configuration.RXNSET);
    (*RXNSTATUS).SetDim(configuration.RXNSET);
  }
  (*CALCDHRXN).SetDim(QZ_CALCDHRXN_SET1);
}

// --- assignments ------------------------------------------------------------------------

void QZ_VEXRXNBASECFGMODEL::Assignments(qz::AssignmentRun& run) {
  if (const int refused = Refusal()) {
    run.Refuse(refused);
    return;
  }
  QZ_VEXRXNBASECFG* configuration = Configuration(*this);
  if (configuration != nullptr) {
    const QZ_SetValue& reactions = configuration->RXNSET.v();
    const QZ_SetValue& phases = configuration->ACTIVEPHASE.v();
    for (QZ_StringSetIter r(reactions); r.More(); r.Next())
      run.Assign(1, qz::UpperOf(DHRXNREF.FindElement(r.v())), 10000.0);
    for (QZ_StringSetIter r(reactions); r.More(); r.Next())
      run.Assign(2, DHRXNCORR.FindElement(r.v()), 0.0);
    for (QZ_StringSetIter p(phases); p.More(); p.Next())
      for (QZ_StringSetIter r(reactions); r.More(); r.Next())
        run.Assign(3, DHRXNCORRPHASE.FindElement(p.v(), r.v()), 0.0);
  }
  run.Assign(4, PROPOPTION, "Rigorous");
  if (configuration != nullptr) run.Assign(5, PROPOPTION, configuration->PROPOPTION.v());
}

// Assignment 1, in both passes: the heat-of-reaction element exists while
// the model's own switch (the configuration's, once assignment 7 copied it)
// says "Yes".
void QZ_VEXRXNCFGMODEL::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_CALCDHRXN_SET1, SameText(CALCHEATOFREACTION.v(), "Yes"));
}

// Assignment 8 reaches element 1 through the checked look-up: in the run
// that switches heats of reaction on, the host creates the element only
// after this run's index set, so the element gets its configuration in the
// next run.
void QZ_VEXRXNCFGMODEL::Assignments(qz::AssignmentRun& run) {
  QZ_VEXRXNBASECFG* configuration = Configuration(*this);
  if (configuration == nullptr) return;
  QZ_VEXRXNBASECFG& cfg = *configuration;
  const QZ_SetValue& activities = cfg.RXNACTDEF.v();
  for (QZ_StringSetIter a(activities); a.More(); a.Next())
    run.Assign(2, qz::SpecOf(RXNACT.FindElement(a.v())), QZ_SPEC_FIXED);
  for (int k : {3, 4})
    for (QZ_StringSetIter a(activities); a.More(); a.Next())
      if (const QZ_VarParam* given = cfg.RXNACT.FindElement(a.v()))
        run.Assign(k, RXNACT.FindElement(a.v()), ValueOf(given));
  run.Assign(5, HOMFRACREAC, 1);
  run.Assign(6, HOMFRACREAC.SPEC(), QZ_SPEC_FIXED);
  run.Assign(7, CALCHEATOFREACTION, cfg.CALCHEATOFREACTION.v());

  const QZ_IntSetValue elements = HeatOfReactionElements(CALCHEATOFREACTION.v());
  for (QZ_IntegerSetIter i(elements); i.More(); i.Next())
    run.Assign(8, ConfigurationOf(CALCDHRXN.FindElement(i.v())), IRXNCFG.v());
  for (QZ_IntegerSetIter i(elements); i.More(); i.Next())
    run.Assign(9, PropertyOptionOf(CALCDHRXN.FindElement(i.v())), cfg.PROPOPTION.v());
  if (SameText(cfg.PROPOPTION.v(), "Simple")) {
    const QZ_SetValue& components = ComponentList.Components().v();
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const QZ_PRIMARYPHASETYPE* phase = COMPPRIMARYPHASE.FindElement(c.v());
      const QZ_CPMASSPARAM* capacity = CPMC.FindElement(c.v());
      for (QZ_IntegerSetIter i(elements); i.More(); i.Next())
        if (phase != nullptr)
          run.Assign(10, PrimaryPhaseOf(CALCDHRXN.FindElement(i.v()), c.v()), phase->v());
      for (QZ_IntegerSetIter i(elements); i.More(); i.Next())
        if (capacity != nullptr)
          run.Assign(11, HeatCapacityOf(CALCDHRXN.FindElement(i.v()), c.v()), ValueOf(capacity));
    }
  }
  run.Assign(12, POWMETHOD, cfg.POWMETHOD.v());
  run.Assign(13, EPSPOW, 0.0001);
  run.Assign(14, EPSPOW, ValueOf(&cfg.EPSPOW));
}

// --- equations ----------------------------------------------------------------------------

// "QZ_Eqn1" per reaction in group base + 1; with simple properties the
// heat-of-reaction element's molar weights ("QZ_Eqn2", component outer)
// and temperature ("QZ_Eqn3") in base + 2.
void QZ_VEXRXNCFGMODEL::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  QZ_VEXRXNBASECFG* configuration = Configuration(*this);
  if (configuration == nullptr) return;
  QZ_VEXRXNBASECFG& cfg = *configuration;
  for (QZ_StringSetIter r(eq.Read(cfg.RXNSET)); r.More(); r.Next()) {
    const char* reaction = eq.Read(r);
    const QZ_STRINGSET* active = cfg.ACTIVEACT.FindElement(reaction);
    if (active == nullptr) continue;
    eq.Equation(1, 1,
                Equals(At(TOTALACT, reaction), Product(eq.Read(*active), [&](QZ_StringSetIter& a) {
                         return At(RXNACT, eq.Read(a));
                       })));
  }
  if (!qz::Is(eq, "Simple", cfg.PROPOPTION)) return;
  const QZ_IntSetValue elements = HeatOfReactionElements(eq.Read(CALCHEATOFREACTION));
  for (QZ_StringSetIter c(eq.Read(ComponentList)); c.More(); c.Next()) {
    const char* component = eq.Read(c);
    for (QZ_IntegerSetIter i(elements); i.More(); i.Next())
      if (QZ_CALCDHRXN* element = CALCDHRXN.FindElement(i.v()))
        eq.Equation(2, 2, Equals(At(element->MWC, component), At(MWS, component)));
  }
  for (QZ_IntegerSetIter i(elements); i.More(); i.Next())
    if (QZ_CALCDHRXN* element = CALCDHRXN.FindElement(i.v()))
      eq.Equation(3, 2, Equals(element->T, T));
}
