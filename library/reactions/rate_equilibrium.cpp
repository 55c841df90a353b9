// The equilibrium-based rate model (rows in rate_equilibrium.h): its
// bindings, assignments, product helpers and equations.
//
// Every path into the configuration goes through a checked look-up: without
// the reaction's parameters RXNPARAM(IRXN), the class options
// CLSPARAM(ICLS).EQUIL(1) or the configuration model IRXNCFGMODEL(ICFG) the
// model refuses its assignments, set-up and pattern and makes or registers
// nothing. A missing element of one component (its concentration
// DRVFORCE(IRXNCONCTYPE).CONC(i), its coefficient CSTOICH(PHASE, i).COEF(IRXN),
// its mole fraction Z(PHASE, i)) leaves out what reads it: that assignment,
// or that statement instance in both views (a product over the components
// as a whole, a run-time block with both its branches).
#include <cmath>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of the table: 15 external references and 14 members.
static_assert((0 QZ_BODY_EQUILRXNRATE(QZ_ROW_COUNT)) == 29,
              "equilibrium-based rate model: 29 members");

using qz::SameText;

constexpr int kSolutionModeKey = 123937408;
constexpr int kConcentrationPowerKey = 123937920;
constexpr int kVapourFugacityKey = 123937472;
constexpr int kLiquidFugacityKey = 123938496;
constexpr int kActivityCoefficientKey = 123940864;
constexpr int kActivityPowerKey = 123940800;

// What the model reads of the configuration: the reaction's parameters, the
// class options and the configuration model; `missing` names the first one
// the configuration lacks (null when all are there).
struct Configuration {
  QZ_VEXRXNPARAMUNION* rp = nullptr;
  QZ_EQUILCLSPARAM* cls = nullptr;
  QZ_VEXRXNCFGMODEL* model = nullptr;
  const char* missing = nullptr;
};

Configuration Find(QZ_EQUILRXNRATE& m, const char* reaction) {
  Configuration c;
  c.rp = qz::rates::ReactionParameters(m.IRXNCFG, reaction);
  if (c.rp == nullptr) {
    c.missing = "reaction parameters";
    return c;
  }
  QZ_VEXCLSPARAMUNION* union_ = (*m.IRXNCFG).CLSPARAM.FindElement((*m.m_externals.ICLS).v());
  c.cls = union_ != nullptr ? union_->EQUIL.FindElement(1) : nullptr;
  if (c.cls == nullptr) {
    c.missing = "equilibrium class parameters";
    return c;
  }
  c.model = qz::rates::ConfigurationModel(m.m_externals.IRXNCFGMODEL, (*m.m_externals.ICFG).v());
  if (c.model == nullptr) c.missing = "configuration model";
  return c;
}

// COEF(i): CSTOICH(PHASE, i).COEF(IRXN) of the configuration; null when it
// has none.
QZ_VarParam* Coefficient(QZ_EQUILRXNRATE& m, const QZ_VEXRXNPARAMUNION& rp, const char* component,
                         const char* reaction) {
  QZ_CSTOICHPARAM* s = (*m.IRXNCFG).CSTOICH.FindElement(rp.PHASE.v(), component);
  return s != nullptr ? s->COEF.FindElement(reaction) : nullptr;
}

// The reactants and products of the reaction, united anew for each use.
YWValue ReactantsAndProducts(const QZ_VEXRXNPARAMUNION& rp) {
  YWValue all(rp.REACTANTS.v());
  all += rp.PRODUCTS.v();
  return all;
}

// The current value of the element `name` of an array, NaN without one.
template <class A>
double Element(A& array, const char* name) {
  return qz::rates::ValueOf(array.FindElement(name));
}

// max(x, 1e-35) ^ e, from the current values; NaN without the coefficient
// or the value (NaN stays NaN through the larger of the two).
double GuardedPower(double x, QZ_VarParam* coefficient, double sign) {
  if (coefficient == nullptr || std::isnan(x)) return std::nan("");
  return std::pow(x < 1e-35 ? 1e-35 : x, sign * qz::rates::ValueOf(coefficient));
}

// Which set a product helper runs over and what it multiplies.
enum class Span { kBoth, kReactants, kProducts };
enum class Factor { kConcentration, kActivity, kContribution };

// The helpers' common frame: the set built anew, then the product that
// skips the element at position `skip` (none for -1). Reactants enter with
// their coefficients negated.
double ProductOver(QZ_EQUILRXNRATE& m, int skip, Span over, Factor factor) {
  const char* reaction = (*m.m_externals.IRXN).v();
  QZ_VEXRXNPARAMUNION* rp = qz::rates::ReactionParameters(m.IRXNCFG, reaction);
  if (rp == nullptr) return std::nan("");
  const YWValue set = over == Span::kBoth        ? ReactantsAndProducts(*rp)
                      : over == Span::kReactants ? YWValue(rp->REACTANTS.v())
                                                 : YWValue(rp->PRODUCTS.v());
  const double sign = over == Span::kReactants ? -1.0 : 1.0;
  return qz::rates::ProductSkipping(set, skip, [&](const char* i) {
    switch (factor) {
      case Factor::kConcentration:
        return GuardedPower(Element(m.CONCUSER, i), Coefficient(m, *rp, i, reaction), sign);
      case Factor::kActivity:
        return GuardedPower(Element(m.A, i), Coefficient(m, *rp, i, reaction), sign);
      case Factor::kContribution:
        break;
    }
    return Element(m.COMPDRVFORCETERM, i);
  });
}

}  // namespace

// --- binding ------------------------------------------------------------------------------

void QZ_EQUILRXNRATE::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*ZEQ).SetDim(components);
  (*FUGA_COEFF_VAP).SetDim(components);
  (*FUGA_COEFF_LIQ).SetDim(components);
  (*A).SetDim(components);
  (*GAMMA).SetDim(components);
  (*COMPDRVFORCETERM).SetDim(ACTIVECOMPS);
  (*CONCUSER).SetDim(ACTIVECOMPS);
}

int QZ_EQUILRXNRATE::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  const Configuration c = Find(*this, reaction);
  return c.missing != nullptr ? qz::rates::RefuseMissing(*this, c.missing, reaction) : 0;
}

// --- product helpers -------------------------------------------------------------------------

// The four the assignments call.
double QZ_EQUILRXNRATE::Prod106810560(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kConcentration);
}
double QZ_EQUILRXNRATE::Prod106815520(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kContribution);
}
double QZ_EQUILRXNRATE::Prod106826080(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kActivity);
}
double QZ_EQUILRXNRATE::Prod106830440(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kContribution);
}

// The products of the equations, in the order of their statements: the
// quotients of the two paths, then the products and reactant terms of the
// activity and the concentration forms of the rate. Nothing calls them.
double QZ_EQUILRXNRATE::Prod125761672(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kConcentration);
}
double QZ_EQUILRXNRATE::Prod125764992(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kContribution);
}
double QZ_EQUILRXNRATE::Prod125766432(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kActivity);
}
double QZ_EQUILRXNRATE::Prod125768592(int skip) {
  return ProductOver(*this, skip, Span::kBoth, Factor::kContribution);
}
double QZ_EQUILRXNRATE::Prod125769592(int skip) {
  return ProductOver(*this, skip, Span::kProducts, Factor::kActivity);
}
double QZ_EQUILRXNRATE::Prod125771072(int skip) {
  return ProductOver(*this, skip, Span::kReactants, Factor::kActivity);
}
double QZ_EQUILRXNRATE::Prod125773952(int skip) {
  return ProductOver(*this, skip, Span::kReactants, Factor::kActivity);
}
double QZ_EQUILRXNRATE::Prod125775072(int skip) {
  return ProductOver(*this, skip, Span::kProducts, Factor::kActivity);
}
double QZ_EQUILRXNRATE::Prod125775912(int skip) {
  return ProductOver(*this, skip, Span::kProducts, Factor::kConcentration);
}
double QZ_EQUILRXNRATE::Prod125776672(int skip) {
  return ProductOver(*this, skip, Span::kReactants, Factor::kConcentration);
}
double QZ_EQUILRXNRATE::Prod125935256(int skip) {
  return ProductOver(*this, skip, Span::kReactants, Factor::kConcentration);
}
double QZ_EQUILRXNRATE::Prod125996152(int skip) {
  return ProductOver(*this, skip, Span::kProducts, Factor::kConcentration);
}

// --- assignments ------------------------------------------------------------------------------

// One pass, 1 to 14, then branch C (the concentration path) or R (the
// activity path); the options are read at the moment of each assignment.
void QZ_EQUILRXNRATE::Assignments(qz::AssignmentRun& run) {
  const char* rxn = (*m_externals.IRXN).v();
  const Configuration cfg = Find(*this, rxn);
  if (cfg.missing != nullptr) {
    run.Refuse(qz::rates::RefuseMissing(*this, cfg.missing, rxn));
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *cfg.rp;
  const QZ_EQUILCLSPARAM& cls = *cfg.cls;
  const QZ_VEXRXNCFGMODEL& model = *cfg.model;

  run.Assign(1, P_REF, 1.01325);
  run.Assign(2, EPS, 1e-8);
  const QZ_SetValue& components = ComponentList.Components().v();
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    run.Assign(3, ZEQ.FindElement(i.v()), 0.0);
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    run.Assign(4, FUGA_COEFF_VAP.FindElement(i.v()), 1.0);
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    run.Assign(5, FUGA_COEFF_LIQ.FindElement(i.v()), 1.0);
  for (QZ_StringSetIter i(components); i.More(); i.Next()) run.Assign(6, A.FindElement(i.v()), 0.0);
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    run.Assign(7, qz::SpecOf(A.FindElement(i.v())), QZ_SPEC_FREE);
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    run.Assign(8, GAMMA.FindElement(i.v()), 1.0);
  run.Assign(9, ACTIVECOMPS, ReactantsAndProducts(rp));
  const QZ_SetValue& active = ACTIVECOMPS.v();
  for (QZ_StringSetIter i(active); i.More(); i.Next())
    run.Assign(10, qz::LowerOf(COMPDRVFORCETERM.FindElement(i.v())), 0);
  for (QZ_StringSetIter i(active); i.More(); i.Next())
    run.Assign(11, qz::LowerOf(CONCUSER.FindElement(i.v())), 0);
  run.Assign(12, qz::rates::ConfigurationOf(&*EQUILCALC), IRXNCFG.v());
  run.Assign(13, qz::LowerOf(&CONCPROD), 0);
  if (QZ_VarParam* keq = (*m_externals.KEQ).FindElement(rxn))
    run.AssignFinite(14, &CONCPROD, qz::rates::ValueOf(keq));

  const bool standard = SameText(model.POWMETHOD.v(), "Standard");
  if (SameText(rp.KEQMETHOD.v(), "Correlation") || SameText((*IRXNCFG).PROPOPTION.v(), "Simple")) {
    // Branch C: the concentrations in the user's unit and their product.
    const double c1 = rp.CONCUNITCONV1.v();
    const double c2 = rp.CONCUNITCONV2.v();
    if (SameText(rp.CBASIS.v(), "Partial pressure") && c2 > 0.001)
      for (QZ_StringSetIter i(active); i.More(); i.Next())
        run.AssignFinite(15, qz::LowerOf(CONCUSER.FindElement(i.v())), -c2 / c1);
    QZ_MF2CONC* drv = (*m_externals.DRVFORCE).FindElement((*m_externals.IRXNCONCTYPE).v());
    for (QZ_StringSetIter i(active); i.More(); i.Next())
      if (QZ_VarParam* conc = qz::rates::ConcentrationOf(drv, i.v()))
        run.AssignFinite(16, CONCUSER.FindElement(i.v()), (qz::rates::ValueOf(conc) - c2) / c1);
    if (!cls.USECONCPRODUCT.v()) return;
    if (standard) {
      run.AssignFinite(17, &CONCPROD, Prod106810560(-1));
      return;
    }
    // A sum here where the product helpers take the larger value.
    for (QZ_StringSetIter i(active); i.More(); i.Next())
      if (QZ_VarParam* coef = Coefficient(*this, rp, i.v(), rxn))
        run.AssignFinite(18, COMPDRVFORCETERM.FindElement(i.v()),
                         std::pow(Element(CONCUSER, i.v()) + 1e-35, qz::rates::ValueOf(coef)));
    run.AssignFinite(19, &CONCPROD, Prod106815520(-1));
  } else if (SameText(rp.KEQMETHOD.v(), "Rigorous")) {
    // Branch R: activities and the composition start at the phase's mole
    // fractions.
    const char* phase = rp.PHASE.v();
    for (QZ_StringSetIter i(components); i.More(); i.Next()) {
      QZ_VarParam* z = (*m_externals.Z).FindElement(phase, i.v());
      if (z == nullptr) continue;
      run.AssignFinite(20, A.FindElement(i.v()), qz::rates::ValueOf(z));
      run.AssignFinite(21, ZEQ.FindElement(i.v()), qz::rates::ValueOf(z));
    }
    if (!cls.USECONCPRODUCT.v()) return;
    if (standard)
      run.AssignFinite(22, &CONCPROD, Prod106826080(-1));
    else
      run.AssignFinite(23, &CONCPROD, Prod106830440(-1));
  }
}

// --- equations --------------------------------------------------------------------------------

namespace {

using namespace qz::expr;

// The operands the products read: the reaction, its parameters, the model.
struct Terms {
  QZ_EQUILRXNRATE& m;
  QZ_VEXRXNPARAMUNION& rp;
  const char* rxn;

  Expr Coef(const char* i) const { return Of(Coefficient(m, rp, i, rxn)); }
};

// prod over `set` of max(x(i), 1e-35) ^ COEF(i), the coefficient negated
// for the reactants; missing as a whole when one operand is.
template <class X>
Expr Powers(qz::EquationWalk& eq, const Terms& t, const YWValue& set, X& x, bool negate) {
  return Product(set, [&](QZ_StringSetIter& i) {
    const char* c = eq.Read(i);
    return qz::rates::GuardedPower(At(x, c), negate ? -t.Coef(c) : t.Coef(c));
  });
}

// prod over `set` of COMPDRVFORCETERM(i).
Expr Contributions(qz::EquationWalk& eq, QZ_EQUILRXNRATE& m, const YWValue& set) {
  return Product(set, [&](QZ_StringSetIter& i) { return At(m.COMPDRVFORCETERM, eq.Read(i)); });
}

}  // namespace

// Group base + 1: the solution mode; + 2: the concentrations or activities,
// their coefficients, powers and quotient; + 3: one run-time block for the
// rate, its two branches counted once.
void QZ_EQUILRXNRATE::Equations(qz::EquationWalk& eq) {
  using qz::Over;
  using qz::rates::Args;
  using qz::rates::Is;
  const char* rxn = eq.Read(*m_externals.IRXN);
  const Configuration cfg = Find(*this, rxn);
  if (cfg.missing != nullptr) return;
  QZ_VEXRXNPARAMUNION& rp = *cfg.rp;
  QZ_EQUILCLSPARAM& cls = *cfg.cls;
  QZ_VEXRXNCFGMODEL& model = *cfg.model;
  const Terms terms{*this, rp, rxn};
  const bool product = cls.USECONCPRODUCT.v();
  const bool standard = Is(eq, "Standard", model.POWMETHOD);
  const bool concentration =
      Is(eq, "Correlation", rp.KEQMETHOD) || Is(eq, "Simple", (*IRXNCFG).PROPOPTION);
  const bool activity = !concentration && Is(eq, "Rigorous", rp.KEQMETHOD);
  // REACTANTS + PRODUCTS, made afresh where it is used.
  const auto both = [&] {
    YWValue all(eq.Read(rp.REACTANTS));
    all += eq.Read(rp.PRODUCTS);
    return all;
  };

  eq.Call<QZProc_PSOLMODE>(*this, 1, 1, kSolutionModeKey, 0, Args(SOLMODE), 0);

  if (concentration) {
    QZ_IntSetValue types;
    types.Add((*m_externals.IRXNCONCTYPE).v());
    for (QZ_StringSetIter i(eq.Read(ACTIVECOMPS)); i.More(); i.Next()) {
      const char* c = eq.Read(i);
      for (QZ_IntegerSetIter j(types); j.More(); j.Next())
        eq.Equation(
            2, 2,
            qz::rates::UserConcentration(
                At(CONCUSER, c),
                Of(qz::rates::ConcentrationOf((*m_externals.DRVFORCE).FindElement(j.v()), c)),
                rp.CONCUNITCONV2, rp.CONCUNITCONV1));
    }
    if (product && standard) {
      eq.Equation(3, 2, Equals(CONCPROD, Powers(eq, terms, both(), CONCUSER, false)));
    } else if (product) {
      for (QZ_StringSetIter i(eq.Read(ACTIVECOMPS)); i.More(); i.Next()) {
        const char* c = eq.Read(i);
        qz::rates::PowerCall(eq, *this, "QZ_Eqn4", 2, kConcentrationPowerKey,
                             CONCUSER.FindElement(c), Coefficient(*this, rp, c, rxn), model.EPSPOW,
                             COMPDRVFORCETERM.FindElement(c));
      }
      eq.Equation(5, 2, Equals(CONCPROD, Contributions(eq, *this, both())));
    }
  } else if (activity) {
    const QZ_SetValue& components = eq.Read(ComponentList);
    QZ_COMPONENTLISTNAME* list = &ComponentList;
    const char* phase = eq.Read(rp.PHASE);
    for (QZ_StringSetIter i(components); i.More(); i.Next()) {
      const char* c = eq.Read(i);
      eq.Equation(6, 2, Equals(At(ZEQ, c), At(*m_externals.Z, phase, c)));
    }
    QZ_TEMPERATURE& t = *m_externals.T;
    QZ_PRESSURE& p = *m_externals.P;
    const Over<qz::Array_S<QZ_MOLEFRACTION>> zeq{ZEQ, components};
    const YWValue taking = both();
    if (Is(eq, "No", rp.HASIONS)) {
      if (Is(eq, "Vapor", rp.PHASE)) {
        eq.Call<QZProc_PFUGA_VAP>(*this, "VapFugCoef", 2, kVapourFugacityKey, 0,
                                  Args(t, p, zeq, Over{FUGA_COEFF_VAP, components}), 0, list);
        for (QZ_StringSetIter i(taking); i.More(); i.Next()) {
          const char* c = eq.Read(i);
          eq.Equation("VapAct", 2,
                      Equals(At(A, c), ((At(FUGA_COEFF_VAP, c) * p) * At(ZEQ, c)) / P_REF));
        }
      } else {
        eq.Call<QZProc_PFUGA_LIQ>(*this, "LiqFugCoef", 2, kLiquidFugacityKey, 0,
                                  Args(t, p, zeq, Over{FUGA_COEFF_LIQ, components}), 0, list);
        for (QZ_StringSetIter i(taking); i.More(); i.Next()) {
          const char* c = eq.Read(i);
          eq.Equation("LiqAct", 2,
                      Equals(At(A, c), ((At(FUGA_COEFF_LIQ, c) * At(ZEQ, c)) * p) / P_REF));
        }
      }
    } else {
      eq.Call<QZProc_PACT_COEFF_LIQ>(*this, "ActCoeff", 2, kActivityCoefficientKey, 0,
                                     Args(t, p, zeq, Over{GAMMA, components}), 0, list);
      for (QZ_StringSetIter i(taking); i.More(); i.Next()) {
        const char* c = eq.Read(i);
        eq.Equation("ElecAct", 2, Equals(At(A, c), At(GAMMA, c) * At(ZEQ, c)));
      }
    }
    if (product && standard) {
      eq.Equation(13, 2, Equals(CONCPROD, Powers(eq, terms, both(), A, false)));
    } else if (product) {
      const YWValue powers = both();
      for (QZ_StringSetIter i(powers); i.More(); i.Next()) {
        const char* c = eq.Read(i);
        qz::rates::PowerCall(eq, *this, "QZ_Eqn14", 2, kActivityPowerKey, A.FindElement(c),
                             Coefficient(*this, rp, c, rxn), model.EPSPOW,
                             COMPDRVFORCETERM.FindElement(c));
      }
      eq.Equation(15, 2, Equals(CONCPROD, Contributions(eq, *this, both())));
    }
  }

  // The rate: the first branch in the steady state (SOLMODE 1), the second
  // otherwise. A branch whose expression is missing leaves the whole block
  // out in both views, never one branch alone.
  const Expr keq = At(*m_externals.KEQ, rxn);
  const Expr rate = At(*m_externals.RATE, rxn);
  const Expr kd = Max(keq, 1e-05);
  const Expr steady = Lt(Abs(-1.0 + Expr(SOLMODE)), 1e-05);
  const auto block = [&](int number, const char* firstName, int firstNumber, const Expr& first,
                         const char* secondName, const Expr& second) {
    if (first.missing() || second.missing()) return;
    eq.If(
        number, steady,
        [&] {
          if (firstName != nullptr)
            eq.Equation(firstName, 3, first);
          else
            eq.Equation(firstNumber, 3, first);
        },
        [&] { eq.Equation(secondName, 3, second); });
  };
  if (product) {
    block(11, "SSEquilRate", 0, Equals(keq, CONCPROD), "DynEquilRate",
          Equals(rate, (Expr(cls.K) * (keq - CONCPROD)) / kd));
    return;
  }
  const auto form = [&](int number, int firstNumber, const char* secondName, auto& x) {
    const Expr pc = Powers(eq, terms, eq.Read(rp.PRODUCTS), x, false);
    const Expr rc = Powers(eq, terms, eq.Read(rp.REACTANTS), x, true);
    block(number, nullptr, firstNumber, Equals(pc / kd, rc), secondName,
          Equals(rate, Expr(cls.K) * (rc - pc / kd)));
  };
  if (activity)
    form(13, 18, "EquilRateRig", A);
  else
    form(14, 20, "EquilRate", CONCUSER);
}
