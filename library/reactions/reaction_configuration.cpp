// The full configuration's assignments (rows in reaction_structures.h): every
// class and reaction union gets its kinetics type from the class lists, every
// reaction its subclass and its component set, the configuration its active
// phases and reversible reactions their reverse exponents.
//
// The configuration's indices are followed through checked look-ups. An
// index that names nothing (a reaction list entry outside RXNSET, a class
// number RXNCLS(r, 1) outside CLSSET, a GLHHW subclass the class does not
// hold, a stoichiometric coefficient the configuration lacks) skips the
// assignment or the helper's term that needs it, and the run's log names it.
// A union element the host has not created yet within the run is skipped
// silently: the next pass of the host's assignment step completes it.
#include <cstdarg>
#include <cstdio>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

using qz::SameText;

void Report(const QZ_VEXRXNCFG& configuration, const char* format, ...) {
  char text[320];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  QZ_ReportMessage(&configuration, text);
}

// The reaction RXNLIST(i) names, null (and named in the log) when the entry
// is missing or names no reaction of RXNSET.
const char* ListedReaction(QZ_VEXRXNCFG& cfg, int i) {
  const QZ_STRINGPARAMETER* entry = cfg.RXNLIST.FindElement(i);
  if (entry == nullptr) {
    Report(cfg, "RXNLIST(%d) does not exist: the reaction list entry is skipped", i);
    return nullptr;
  }
  if (!SetContainsName(entry->v(), cfg.RXNSET.v())) {
    Report(cfg, "RXNLIST(%d) = \"%s\" names no reaction of RXNSET: the entry is skipped", i,
           entry->v());
    return nullptr;
  }
  return entry->v();
}

// The one-element union of a set of texts: `result` becomes `contribution`
// for the first element of a helper's loop and takes its union after.
void Join(QZ_SetValue& result, bool& first, const YWValue& contribution) {
  if (first)
    static_cast<YWValue&>(result) = contribution;
  else
    result += contribution;
  first = false;
}

double ValueOf(const QZ_VarParam& variable) { return variable.CurrentValue().Real(); }

}  // namespace

// --- set-union helpers ------------------------------------------------------------------

// The adsorption components of the LHHW reaction RXNLIST(i), over the terms
// of its LHHW(1).
QZ_SetValue& QZ_VEXRXNCFG::UnionFn116147064(QZ_IntegerSetIter& i) {
  static QZ_SetValue result(YWValue::kSet);
  result.Clear(YWValue::kSet);
  const char* reaction = ListedReaction(*this, i.v());
  QZ_VEXRXNPARAMUNION* parameters = reaction != nullptr ? RXNPARAM.FindElement(reaction) : nullptr;
  QZ_LHHWRXNPARAM* lhhw = parameters != nullptr ? parameters->LHHW.FindElement(1) : nullptr;
  if (lhhw == nullptr) return result;
  bool first = true;
  const QZ_SetValue& terms = lhhw->ADSTERMSET.v();
  for (QZ_IntegerSetIter b(terms); b.More(); b.Next()) {
    const QZ_ADSPARAM* term = lhhw->ADSPARAM.FindElement(b.v());
    if (term == nullptr) continue;
    Join(result, first, QZ_SetValue(term->ACTIVECOMPS.v()));
  }
  return result;
}

// The adsorption components that kinetic class j gives the reaction
// RXNLIST(i): those of the terms of the class's subclass ISUBCLS of the
// reaction. A class without that subclass gives none, named in the log.
QZ_SetValue& QZ_VEXRXNCFG::UnionFn116150064(QZ_IntegerSetIter& i, QZ_IntegerSetIter& j) {
  static QZ_SetValue result(YWValue::kSet);
  result.Clear(YWValue::kSet);
  const char* reaction = ListedReaction(*this, i.v());
  QZ_VEXRXNPARAMUNION* parameters = reaction != nullptr ? RXNPARAM.FindElement(reaction) : nullptr;
  QZ_VEXCLSPARAMUNION* kinetics = CLSPARAM.FindElement(j.v());
  if (parameters == nullptr || kinetics == nullptr) return result;
  const int subclass = parameters->ISUBCLS.v();
  QZ_GLHHWCLSPARAM* glhhw = kinetics->GLHHW.FindElement(subclass);
  if (glhhw == nullptr) {
    Report(*this,
           "class %d has no GLHHW subclass %d for reaction \"%s\": its adsorption components "
           "are left out",
           j.v(), subclass, reaction);
    return result;
  }
  bool first = true;
  const QZ_SetValue& terms = glhhw->ADSTERMSET.v();
  for (QZ_IntegerSetIter b(terms); b.More(); b.Next()) {
    const QZ_ADSPARAM* term = glhhw->ADSPARAM.FindElement(b.v());
    if (term == nullptr) continue;
    Join(result, first, QZ_SetValue(term->ACTIVECOMPS.v()));
  }
  return result;
}

// The phases of all reactions, each once.
QZ_SetValue& QZ_VEXRXNCFG::UnionFn116151424() {
  static QZ_SetValue result(YWValue::kSet);
  result.Clear(YWValue::kSet);
  bool first = true;
  const QZ_SetValue& reactions = RXNSET.v();
  for (QZ_StringSetIter r(reactions); r.More(); r.Next()) {
    const QZ_VEXRXNPARAMUNION* parameters = RXNPARAM.FindElement(r.v());
    if (parameters == nullptr) continue;
    QZ_StrSetValue phase;
    phase.Add(parameters->PHASE.v());
    Join(result, first, phase);
  }
  return result;
}

// --- assignments ------------------------------------------------------------------------

void QZ_VEXRXNCFG::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, ID, "VEX");
  const QZ_SetValue& classes = CLSSET.v();
  for (QZ_IntegerSetIter j(classes); j.More(); j.Next()) {
    QZ_VEXCLSPARAMUNION* kinetics = CLSPARAM.FindElement(j.v());
    const QZ_STRINGPARAMETER* type = ACTIVECLS.FindElement(j.v());
    if (type == nullptr) {
      Report(*this, "ACTIVECLS(%d) does not exist: class %d gets no kinetics type", j.v(), j.v());
      continue;
    }
    if (kinetics != nullptr) run.Assign(2, kinetics->RXNCLASS, type->v());
  }

  const QZ_SetValue& list = RXNLISTSET.v();
  for (QZ_IntegerSetIter i(list); i.More(); i.Next()) {
    const char* r = ListedReaction(*this, i.v());
    QZ_VEXRXNPARAMUNION* parameters = r != nullptr ? RXNPARAM.FindElement(r) : nullptr;
    if (parameters == nullptr) continue;
    const QZ_INTEGERPARAMETER* number = RXNCLS.FindElement(r, 1);
    const QZ_STRINGPARAMETER* type =
        number != nullptr ? ACTIVECLS.FindElement(number->v()) : nullptr;
    if (type != nullptr && SetContainsName(IntegerText(number->v()), classes))
      run.Assign(3, parameters->RXNCLASS, type->v());
    else
      Report(*this, "reaction \"%s\": its class RXNCLS(\"%s\", 1) = %d is no class of CLSSET", r, r,
             number != nullptr ? number->v() : 0);
    if (const QZ_INTEGERPARAMETER* subclass = RXNCLS.FindElement(r, 2))
      run.Assign(4, parameters->ISUBCLS, subclass->v());
  }

  for (QZ_IntegerSetIter i(list); i.More(); i.Next()) {
    const char* r = ListedReaction(*this, i.v());
    QZ_VEXRXNPARAMUNION* parameters = r != nullptr ? RXNPARAM.FindElement(r) : nullptr;
    if (parameters == nullptr) continue;
    QZ_VEXRXNPARAMUNION& u = *parameters;
    YWValue both(u.REACTANTS.v());
    both += u.PRODUCTS.v();
    both += u.ACTIVECOMPS.v();
    both += u.ACTIVECOMPSREV.v();
    if (SameText(u.RXNCLASS.v(), "LHHW")) {
      YWValue comps(both);
      comps += UnionFn116147064(i);
      run.Assign(5, u.RXNCOMPS, comps);
    } else if (SameText(u.RXNCLASS.v(), "GLHHW")) {
      for (QZ_IntegerSetIter j(classes); j.More(); j.Next()) {
        const QZ_VEXCLSPARAMUNION* kinetics = CLSPARAM.FindElement(j.v());
        if (kinetics == nullptr || !SameText(kinetics->RXNCLASS.v(), "GLHHW")) continue;
        YWValue comps(both);
        comps += UnionFn116150064(i, j);
        run.Assign(6, u.RXNCOMPS, comps);
      }
    } else {
      run.Assign(7, u.RXNCOMPS, both);
    }
  }

  run.Assign(8, ACTIVEPHASE, UnionFn116151424());

  const QZ_SetValue& reactions = RXNSET.v();
  for (QZ_StringSetIter rr(reactions); rr.More(); rr.Next()) {
    const char* r = rr.v();
    QZ_VEXRXNPARAMUNION* parameters = RXNPARAM.FindElement(r);
    if (parameters == nullptr) continue;
    QZ_VEXRXNPARAMUNION& u = *parameters;
    if (!SameText(u.REVERSIBLE.v(), "Yes") || !SameText(u.REVPARAMCALC.v(), "Automatic") ||
        SameText(u.RXNCLASS.v(), "Equil"))
      continue;
    const char* phase = u.PHASE.v();
    YWValue taking(u.REACTANTS.v());
    taking += u.PRODUCTS.v();
    const QZ_SetValue& reverse = u.ACTIVECOMPSREV.v();
    for (QZ_StringSetIter cc(reverse); cc.More(); cc.Next()) {
      const char* c = cc.v();
      QZ_VarParamProp* target = u.EXPONENTREV.FindElement(c);
      const QZ_REALVARIABLE* forward = u.EXPONENT.FindElement(c);
      const bool active = SetContainsName(c, u.ACTIVECOMPS.v()) != 0;
      if (SetContainsName(c, taking)) {
        // ν only for the reaction's own reactants and products.
        const QZ_CSTOICHPARAM* stoichiometry = CSTOICH.FindElement(phase, c);
        const QZ_REALVARIABLE* nu =
            stoichiometry != nullptr ? stoichiometry->COEF.FindElement(r) : nullptr;
        if (nu == nullptr) {
          Report(*this,
                 "no stoichiometric coefficient CSTOICH(\"%s\", \"%s\").COEF(\"%s\"): the reverse "
                 "exponent of \"%s\" keeps its value",
                 phase, c, r, c);
          continue;
        }
        if (active) {
          if (forward != nullptr) run.Assign(9, target, ValueOf(*forward) + ValueOf(*nu));
        } else {
          run.Assign(10, target, ValueOf(*nu));
        }
      } else if (active) {
        if (forward != nullptr) run.Assign(11, target, ValueOf(*forward));
      } else {
        run.Assign(12, target, 0.0);
      }
    }
  }
}
