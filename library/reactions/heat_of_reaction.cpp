// The heat of reaction's binding, assignments and equations (rows in
// configuration_models.h).
//
// Before its holder names the configuration (IRXNCFG empty) the model reads
// nothing of it and registers nothing; a name the host has bound to no
// structure refuses the assignments, set-up and pattern with a message. A
// reaction without parameters RXNPARAM(r) is left out. A coefficient
// NU(r, c) = CSTOICH(PHASE(r), c).COEF(r) that the configuration lacks for a
// reactant or product c drops the term of c from SUMREAC or SUMPROD and its
// mole-fraction equation ("QZ_Eqn3" or "QZ_Eqn5") in both views; each run of
// the assignments names every such coefficient in the run's log.
#include <cstdio>

#include "base/expression.h"
#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "frame/walk_kit.h"
#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

using qz::SameText;

constexpr int kReactantsVapourKey = 123899904;
constexpr int kProductsVapourKey = 123900160;
constexpr int kReactantsLiquidKey = 123900032;
constexpr int kProductsLiquidKey = 123899968;

QZ_VEXRXNCFG* Configuration(QZ_CALCDHRXN& model) {
  return qz::IsBound(model.IRXNCFG) ? &*model.IRXNCFG : nullptr;
}

// NU(r, c): CSTOICH(phase, c).COEF(r); null when the configuration has none.
QZ_VarParam* Coefficient(QZ_VEXRXNCFG& configuration, const char* phase, const char* component,
                         const char* reaction) {
  QZ_CSTOICHPARAM* stoichiometry = configuration.CSTOICH.FindElement(phase, component);
  return stoichiometry != nullptr ? stoichiometry->COEF.FindElement(reaction) : nullptr;
}

// One row of a mole-fraction array over (reaction, component) as one array
// argument of a procedure call: the row's elements for the members of
// `set` that have one, their number as the dimension size.
struct RowOver {
  qz::Array_SS<QZ_MOLEFRACTION>& array;
  const char* row;
  const YWValue& set;
};

void Pass(QZ_DynamicProcExtensions& p, const RowOver& a) {
  int n = 0;
  for (QZ_StringSetIter c(a.set); c.More(); c.Next())
    if (a.array.FindElement(a.row, c.v()) != nullptr) ++n;
  p.Argument();
  p.SetDimensionSize(n);
  for (QZ_StringSetIter c(a.set); c.More(); c.Next())
    if (auto* element = a.array.FindElement(a.row, c.v())) p.Element(*element);
}

// The reactants and products of r that have no coefficient, named in the
// run's log.
void ReportMissingCoefficients(QZ_CALCDHRXN& model, QZ_VEXRXNCFG& configuration,
                               const char* reaction, QZ_VEXRXNPARAMUNION& parameters) {
  const char* phase = parameters.PHASE.v();
  QZ_StrSetValue taking(parameters.REACTANTS.v());
  taking += parameters.PRODUCTS.v();
  for (QZ_StringSetIter c(taking); c.More(); c.Next()) {
    if (Coefficient(configuration, phase, c.v(), reaction) != nullptr) continue;
    char text[320];
    std::snprintf(text, sizeof text,
                  "no stoichiometric coefficient CSTOICH(\"%s\", \"%s\").COEF(\"%s\"): its term "
                  "is left out of the heat of reaction",
                  phase, c.v(), reaction);
    QZ_ReportMessage(&model, text);
  }
}

}  // namespace

int QZ_CALCDHRXN::Refusal() {
  if (IRXNCFG.v()[0] == '\0' || qz::IsBound(IRXNCFG)) return 0;
  return qz::rates::RefuseUnboundConfiguration(this, IRXNCFG.v());
}

void QZ_CALCDHRXN::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  if (qz::IsBound(IRXNCFG)) {
    QZ_STRINGSET& reactions = (*IRXNCFG).RXNSET;
    (*DHPROP).SetDim(reactions);
    (*HREAC).SetDim(reactions);
    (*HPROD).SetDim(reactions);
    (*ZREAC).SetDim(reactions, components);
    (*ZPROD).SetDim(reactions, components);
    (*SUMREAC).SetDim(reactions);
    (*SUMPROD).SetDim(reactions);
    (*INERTS).SetDim(reactions);
  }
  (*CPMC).SetDim(components);
  (*MWC).SetDim(components);
  (*COMPPRIMARYPHASE).SetDim(components);
}

// --- assignments ------------------------------------------------------------------------

void QZ_CALCDHRXN::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (C_TO_K, 273.15));
}

void QZ_CALCDHRXN::Assignments(qz::AssignmentRun& run) {
  if (const int refused = Refusal()) {
    run.Refuse(refused);
    return;
  }
  QZ_VEXRXNCFG* configuration = Configuration(*this);
  const QZ_SetValue& components = ComponentList.Components().v();
  if (configuration != nullptr) {
    const QZ_SetValue& reactions = configuration->RXNSET.v();
    for (QZ_StringSetIter r(reactions); r.More(); r.Next())
      run.Assign(2, qz::UpperOf(DHPROP.FindElement(r.v())), 10000.0);
    for (QZ_StringSetIter r(reactions); r.More(); r.Next())
      for (QZ_StringSetIter c(components); c.More(); c.Next())
        run.Assign(3, ZREAC.FindElement(r.v(), c.v()), 0.0);
    for (QZ_StringSetIter r(reactions); r.More(); r.Next())
      for (QZ_StringSetIter c(components); c.More(); c.Next())
        run.Assign(4, ZPROD.FindElement(r.v(), c.v()), 0.0);
  }
  run.Assign(5, PROPOPTION, "Rigorous");
  if (configuration == nullptr) return;
  const QZ_SetValue& reactions = configuration->RXNSET.v();
  for (QZ_StringSetIter r(reactions); r.More(); r.Next()) {
    QZ_VEXRXNPARAMUNION* parameters = configuration->RXNPARAM.FindElement(r.v());
    if (parameters == nullptr) continue;
    QZ_StrSetValue inerts(components);
    inerts -= parameters->PRODUCTS.v();
    inerts -= parameters->REACTANTS.v();
    run.Assign(6, INERTS.FindElement(r.v()), inerts);
    ReportMissingCoefficients(*this, *configuration, r.v(), *parameters);
  }
}

// --- equations ----------------------------------------------------------------------------

// Per reaction: the stoichiometric mixtures in group base + 1, their
// enthalpies and the holder's heat-of-reaction quantities in base + 2.
void QZ_CALCDHRXN::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::Args;
  using qz::Is;
  QZ_VEXRXNCFG* configuration = Configuration(*this);
  if (configuration == nullptr) return;
  QZ_VEXRXNCFG& cfg = *configuration;
  auto& dhrxnref = *m_externals.DHRXNREF;
  auto& dhrxncorr = *m_externals.DHRXNCORR;
  auto& dhrxncorrphase = *m_externals.DHRXNCORRPHASE;
  auto& hreaction = *m_externals.HREACTION;
  const QZ_SetValue& components = eq.Read(ComponentList);
  QZ_COMPONENTLISTNAME* list = &ComponentList;
  const QZ_SetValue& reactions = eq.Read(cfg.RXNSET);

  for (QZ_StringSetIter rr(reactions); rr.More(); rr.Next()) {
    const char* r = eq.Read(rr);
    QZ_VEXRXNPARAMUNION* parameters = cfg.RXNPARAM.FindElement(r);
    if (parameters == nullptr) continue;
    const char* phase = eq.Read(parameters->PHASE);
    const QZ_SetValue& reactants = eq.Read(parameters->REACTANTS);
    const QZ_SetValue& products = eq.Read(parameters->PRODUCTS);
    const auto nu = [&](const char* c) { return Of(Coefficient(cfg, phase, c, r)); };
    eq.Equation(1, 1, Equals(At(SUMREAC, r), SigmaPresent(reactants, [&](QZ_StringSetIter& c) {
                               return nu(eq.Read(c));
                             })));
    eq.Equation(2, 1, Equals(At(SUMPROD, r), SigmaPresent(products, [&](QZ_StringSetIter& c) {
                               return nu(eq.Read(c));
                             })));
    for (QZ_StringSetIter c(reactants); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      eq.Equation(3, 1, Equals(At(ZREAC, r, name), nu(name) / At(SUMREAC, r)));
    }
    for (QZ_StringSetIter c(products); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      if (!SetContainsName(name, reactants)) eq.Equation(4, 1, EqualsZero(At(ZREAC, r, name)));
    }
    for (QZ_StringSetIter c(products); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      eq.Equation(5, 1, Equals(At(ZPROD, r, name), nu(name) / At(SUMPROD, r)));
    }
    for (QZ_StringSetIter c(reactants); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      if (!SetContainsName(name, products)) eq.Equation(6, 1, EqualsZero(At(ZPROD, r, name)));
    }
    if (const QZ_STRINGSET* inerts = INERTS.FindElement(r)) {
      for (QZ_StringSetIter c(eq.Read(*inerts)); c.More(); c.Next()) {
        const char* name = eq.Read(c);
        eq.Equation(7, 1, EqualsZero(At(ZREAC, r, name)));
        eq.Equation(8, 1, EqualsZero(At(ZPROD, r, name)));
      }
    }
  }

  for (QZ_StringSetIter rr(reactions); rr.More(); rr.Next()) {
    const char* r = eq.Read(rr);
    QZ_VEXRXNPARAMUNION* parameters = cfg.RXNPARAM.FindElement(r);
    if (parameters == nullptr) continue;
    QZ_VEXRXNPARAMUNION& u = *parameters;
    const char* phase = eq.Read(u.PHASE);
    if (Is(eq, "Rigorous", PROPOPTION)) {
      QZ_ENTH_MOL* hreac = HREAC.FindElement(r);
      QZ_ENTH_MOL* hprod = HPROD.FindElement(r);
      const bool vapour = Is(eq, "Vapor", u.PHASE_DH);
      if (hreac != nullptr) {
        const auto reactantsArgs =
            Args(u.TREF_DH, u.PREF_DH, RowOver{ZREAC, r, components}, *hreac);
        if (vapour)
          eq.Call<QZProc_PENTH_MOL_VAP>(*this, 9, 2, kReactantsVapourKey, 0, reactantsArgs, 0,
                                        list);
        else
          eq.Call<QZProc_PENTH_MOL_LIQ>(*this, 11, 2, kReactantsLiquidKey, 0, reactantsArgs, 0,
                                        list);
      }
      if (hprod != nullptr) {
        const auto productsArgs = Args(u.TREF_DH, u.PREF_DH, RowOver{ZPROD, r, components}, *hprod);
        if (vapour)
          eq.Call<QZProc_PENTH_MOL_VAP>(*this, 10, 2, kProductsVapourKey, 0, productsArgs, 0, list);
        else
          eq.Call<QZProc_PENTH_MOL_LIQ>(*this, 12, 2, kProductsLiquidKey, 0, productsArgs, 0, list);
      }
    } else {
      const auto sensible = [&](qz::Array_SS<QZ_MOLEFRACTION>& z) {
        return SigmaPresent(components, [&](QZ_StringSetIter& c) {
          const char* name = eq.Read(c);
          return At(z, r, name) * At(CPMC, name) * (At(MWC, name) * (Expr(T) - u.TREF_DH));
        });
      };
      eq.Equation(13, 2, Equals(1000000.0 * At(HREAC, r), sensible(ZREAC)));
      eq.Equation(14, 2, Equals(1000000.0 * At(HPROD, r), sensible(ZPROD)));
    }
    eq.Equation(
        15, 2,
        Equals(At(DHPROP, r), At(HREAC, r) * At(SUMREAC, r) + At(HPROD, r) * At(SUMPROD, r)));
    if (Is(eq, "Simple", PROPOPTION)) {
      eq.Equation(16, 2, Equals(At(dhrxnref, r), u.DHRXNREF));
      eq.Equation(17, 2, Equals(At(hreaction, r), At(dhrxnref, r) + At(DHPROP, r)));
      eq.Equation(18, 2, EqualsZero(At(dhrxncorr, r)));
    } else if (Is(eq, "User-Specified", u.DHOPT)) {
      eq.Equation(19, 2, Equals(At(dhrxnref, r), u.DHRXNREF));
      eq.Equation(20, 2, At(dhrxncorr, r) + (At(dhrxnref, r) - At(DHPROP, r)));
    } else {
      eq.Equation(21, 2, Equals(At(dhrxnref, r), At(DHPROP, r)));
      eq.Equation(22, 2, EqualsZero(At(dhrxncorr, r)));
    }
    // The reaction's phase as the configuration spells it in ACTIVEPHASE:
    // the element of the matched phase, whatever the case of PHASE(r).
    for (QZ_StringSetIter pp(eq.Read(cfg.ACTIVEPHASE)); pp.More(); pp.Next()) {
      const char* p = eq.Read(pp);
      if (SameText(p, phase))
        eq.Equation(23, 2, Equals(At(dhrxncorrphase, p, r), At(dhrxncorr, r)));
      else
        eq.Equation(24, 2, EqualsZero(At(dhrxncorrphase, p, r)));
    }
  }
}
