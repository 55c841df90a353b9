// The equilibrium constant's binding, assignments and equations (rows in
// equilibrium_constant.h).
//
// The reaction's parameters are IRXNCFG.RXNPARAM(IRXN): while the
// configuration is not bound or has no parameters under IRXN's text, the
// model refuses its assignments, set-up and pattern with a message naming
// what is missing. Before the holder names the reaction (IRXN empty) the
// model reads nothing of the configuration and registers nothing. A coefficient CSTOICH(PHASE,
// c).COEF(IRXN) that does not exist drops the term of c from the Gibbs energy of reaction in both
// views.
#include <cstdio>

#include "base/helpers.h"
#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

#define QZ_KEQ_COUNT_ROW(KIND, ...) QZ_KEQ_COUNT_ROW_##KIND(__VA_ARGS__)
#define QZ_KEQ_COUNT_ROW_LINKS(HOLDER) +qz::links::HOLDER::kCount
#define QZ_KEQ_COUNT_ROW_EXTERNALS(...) +QZ_REF_COUNT(__VA_ARGS__)
#define QZ_KEQ_COUNT_ROW_MEMBER(...) +1
#define QZ_KEQ_COUNT_ROW_GLOBAL_DEFAULTS(...)
#define QZ_KEQ_COUNT_ROW_ASSIGNMENTS(...)
#define QZ_KEQ_COUNT_ROW_EQUATIONS(...)
#define QZ_KEQ_COUNT_ROW_DIMENSIONS(...)
#define QZ_KEQ_COUNT_ROW_USABLE(...)
static_assert((0 QZ_BODY_CALCKEQ(QZ_KEQ_COUNT_ROW)) == 22, "CALCKEQ: 22 members");
#undef QZ_KEQ_COUNT_ROW_USABLE
#undef QZ_KEQ_COUNT_ROW_DIMENSIONS
#undef QZ_KEQ_COUNT_ROW_EQUATIONS
#undef QZ_KEQ_COUNT_ROW_ASSIGNMENTS
#undef QZ_KEQ_COUNT_ROW_GLOBAL_DEFAULTS
#undef QZ_KEQ_COUNT_ROW_MEMBER
#undef QZ_KEQ_COUNT_ROW_EXTERNALS
#undef QZ_KEQ_COUNT_ROW_LINKS
#undef QZ_KEQ_COUNT_ROW

// The methods the reaction's parameters select.
enum class KeqMethod { kCorrelation, kIdealGas, kElectrolyte, kNeither };

QZ_VEXRXNPARAMUNION* ReactionParameters(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& configuration,
                                        const char* reaction) {
  if (!qz::IsBound(configuration)) return nullptr;
  return (*configuration).RXNPARAM.FindElement(reaction);
}

// The method as the options read now, through the view's reading (`read`
// takes an option and gives its text).
template <class Read>
KeqMethod MethodOf(QZ_VEXRXNCFG& configuration, QZ_VEXRXNPARAMUNION& parameters, Read read) {
  using qz::SameText;
  if (SameText(read(parameters.KEQMETHOD), "Correlation") ||
      SameText(read(configuration.PROPOPTION), "Simple"))
    return KeqMethod::kCorrelation;
  if (!SameText(read(parameters.KEQMETHOD), "Rigorous")) return KeqMethod::kNeither;
  return SameText(read(parameters.HASIONS), "No") ? KeqMethod::kIdealGas : KeqMethod::kElectrolyte;
}

const char* ValueOf(const QZ_STRINGPARAMETER& option) { return option.v(); }

}  // namespace

// No reaction named yet (IRXN empty, as before the holder assigns it): nothing
// to refuse, and nothing of the configuration is read.
int QZ_CALCKEQ::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  if (reaction[0] == '\0' || ReactionParameters(IRXNCFG, reaction) != nullptr) return 0;
  if (!qz::IsBound(IRXNCFG)) return qz::rates::RefuseUnboundConfiguration(this, IRXNCFG.v());
  char text[320];
  std::snprintf(text, sizeof text,
                "reaction configuration \"%s\" has no parameters RXNPARAM(\"%s\")", IRXNCFG.v(),
                reaction);
  QZ_ReportMessage(this, text);
  return qz::kUnboundReference;
}

void QZ_CALCKEQ::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*G_0).SetDim(components);
  (*ZEQ).SetDim(components);
  (*STOIC_COEF).SetDim(components);
}

void QZ_CALCKEQ::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (C_TO_K, 273.15), (GJ_TO_KJ, 1000000.0), (HR_TO_S, 3600.0),
                   (R, 8.31433));
}

void QZ_CALCKEQ::Assignments(qz::AssignmentRun& run) {
  run.Assign(5, P_REF, 1.01325);
  run.Assign(6, EPS, 1e-08);
  const QZ_SetValue& components = ComponentList.Components().v();
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(7, qz::SpecOf(ZEQ.FindElement(c.v())), QZ_SPEC_FIXED);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(8, qz::SpecOf(STOIC_COEF.FindElement(c.v())), QZ_SPEC_FREE);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(9, STOIC_COEF.FindElement(c.v()), 0.0);
  run.Assign(10, TEQ, (*m_externals.T).v());
  if (const int refused = Refusal()) {
    run.Refuse(refused);
    return;
  }
  QZ_VEXRXNPARAMUNION* parameters = ReactionParameters(IRXNCFG, (*m_externals.IRXN).v());
  if (parameters == nullptr) return;
  const KeqMethod method = MethodOf(*IRXNCFG, *parameters, ValueOf);
  if (method != KeqMethod::kIdealGas && method != KeqMethod::kElectrolyte) return;
  const double share = 1.0 / SetElementCount(components);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(11, ZEQ.FindElement(c.v()), share);
}

namespace {

// ν(c): CSTOICH(PHASE, c).COEF(IRXN) of the configuration; null when the
// configuration has none.
QZ_VarParam* Coefficient(QZ_VEXRXNCFG& configuration, const char* phase, const char* component,
                         const char* reaction) {
  QZ_CSTOICHPARAM* stoichiometry = configuration.CSTOICH.FindElement(phase, component);
  return stoichiometry != nullptr ? stoichiometry->COEF.FindElement(reaction) : nullptr;
}

}  // namespace

// "QZ_Eqn1" in group base + 1, everything else in base + 2. Tk is
// TEQ + C_TO_K, built anew for each use.
void QZ_CALCKEQ::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::Args;
  using qz::Over;
  const char* reaction = eq.Read(*m_externals.IRXN);
  if (reaction[0] == '\0') return;
  QZ_VEXRXNPARAMUNION* parameters = ReactionParameters(IRXNCFG, reaction);
  if (parameters == nullptr) return;
  QZ_VEXRXNPARAMUNION& u = *parameters;
  QZ_VEXRXNCFG& configuration = *IRXNCFG;
  QZ_REALPARAMETER& cToK = *m_globals.C_TO_K;
  const auto tk = [&] { return Expr(TEQ) + cToK; };
  const Expr lnKeq = At(*m_externals.LNKEQ, reaction);
  const Expr keq = At(*m_externals.KEQ, reaction);
  const QZ_SetValue& components = eq.Read(ComponentList);
  QZ_COMPONENTLISTNAME* list = &ComponentList;

  eq.Equation(1, 1, Equals(TEQ, Expr(*m_externals.T) + At(u.DTEQ, 1)));
  const KeqMethod method =
      MethodOf(configuration, u, [&](const QZ_STRINGPARAMETER& option) { return eq.Read(option); });
  if (method == KeqMethod::kCorrelation) {
    const Expr a = At(u.KEQCOEF, 1, 1);
    const Expr b = At(u.KEQCOEF, 1, 2);
    const Expr c = At(u.KEQCOEF, 1, 3);
    const Expr d = At(u.KEQCOEF, 1, 4);
    eq.Equation("LnKeqTermCorr", 2,
                Equals(lnKeq, Min((a + b / tk()) + (c * Ln(tk()) + d * tk()), 35)));
    eq.Equation("KeqTermCorr", 2, Equals(keq, Min(Exp(lnKeq), 1e15)));
    return;
  }
  if (method == KeqMethod::kNeither) return;

  const char* phase = eq.Read(u.PHASE);
  QZ_StrSetValue taking(eq.Read(u.REACTANTS));
  taking += eq.Read(u.PRODUCTS);
  if (method == KeqMethod::kIdealGas) {
    eq.Call<QZProc_PGIBBS_MOL_IDLGAS>(*this, 4, 2, 123914624, 0,
                                      Args(TEQ, Over{ZEQ, components}, Over{G_0, components}), 0,
                                      list);
    eq.Equation(5, 2, Equals(DG_0, SigmaPresent(taking, [&](QZ_StringSetIter& c) {
                               return At(G_0, c.v()) *
                                      Of(Coefficient(configuration, phase, c.v(), reaction));
                             })));
    eq.Equation("LnKeqTermRig", 2,
                Equals(lnKeq, Min(-((DG_0 * *m_globals.GJ_TO_KJ) / (*m_globals.R * tk())), 35)));
  } else {
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      if (SetContainsName(name, taking))
        eq.Equation(
            7, 2,
            Equals(At(STOIC_COEF, name), Of(Coefficient(configuration, phase, name, reaction))));
      else
        eq.Equation(8, 2, EqualsZero(At(STOIC_COEF, name)));
    }
    if (QZ_VarParam* k = (*m_externals.KEQ).FindElement(reaction))
      eq.Call<QZProc_PKEQ_ELEC>(*this, "LnKeqTermRigElec", 2, 123915584, 0,
                                Args(TEQ, Over{STOIC_COEF, components}, *k), 0, list);
  }
  eq.Equation(10, 2, Equals(keq, Min(Exp(lnKeq), 1e15)));
}
