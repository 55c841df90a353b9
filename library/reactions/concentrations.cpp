// The concentration conversions' bindings, assignments and equations (rows
// in concentrations.h).
#include <cstdio>

#include "base/helpers.h"
#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

#define QZ_CONC_COUNT_ROW(KIND, ...) QZ_CONC_COUNT_ROW_##KIND(__VA_ARGS__)
#define QZ_CONC_COUNT_ROW_LINKS(HOLDER) +qz::links::HOLDER::kCount
#define QZ_CONC_COUNT_ROW_EXTERNALS(...) +QZ_REF_COUNT(__VA_ARGS__)
#define QZ_CONC_COUNT_ROW_MEMBER(...) +1
#define QZ_CONC_COUNT_ROW_GLOBAL_DEFAULTS(...)
#define QZ_CONC_COUNT_ROW_ASSIGNMENTS(...)
#define QZ_CONC_COUNT_ROW_EQUATIONS(...)
#define QZ_CONC_COUNT_ROW_DIMENSIONS(...)
#define QZ_CONC_COUNT_ROW_USABLE(...)
static_assert((0 QZ_BODY_MF2CONC(QZ_CONC_COUNT_ROW)) == 17, "MF2CONC: 17 members");
static_assert((0 QZ_BODY_CALCCONC(QZ_CONC_COUNT_ROW)) == 8, "CALCCONC: 8 members");
#undef QZ_CONC_COUNT_ROW_USABLE
#undef QZ_CONC_COUNT_ROW_DIMENSIONS
#undef QZ_CONC_COUNT_ROW_EQUATIONS
#undef QZ_CONC_COUNT_ROW_ASSIGNMENTS
#undef QZ_CONC_COUNT_ROW_GLOBAL_DEFAULTS
#undef QZ_CONC_COUNT_ROW_MEMBER
#undef QZ_CONC_COUNT_ROW_EXTERNALS
#undef QZ_CONC_COUNT_ROW_LINKS
#undef QZ_CONC_COUNT_ROW

}  // namespace

// --- QZ_MF2CONC ----------------------------------------------------------------------------

void QZ_MF2CONC::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*Z).SetDim(components);
  (*CONC).SetDim(components);
  (*FUGA_COEFF_VAP).SetDim(components);
  (*FUGA_COEFF_LIQ).SetDim(components);
  (*GAMMA).SetDim(components);
}

void QZ_MF2CONC::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (KMOLE_TO_MOLE, 1000.0),
                   (WATERID, "Water"));
}

// The fugacity coefficients' upper bounds 1e6 replace their types' 10 and
// 100; GAMMA keeps its type's.
void QZ_MF2CONC::Assignments(qz::AssignmentRun& run) {
  run.Assign(4, P_REF, 1.01325);
  const QZ_SetValue& components = ComponentList.Components().v();
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(5, qz::UpperOf(FUGA_COEFF_VAP.FindElement(c.v())), 1000000.0);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(6, qz::UpperOf(FUGA_COEFF_LIQ.FindElement(c.v())), 1000000.0);
}

namespace {

using namespace qz::expr;

// What the right sides read besides the model's own members: the
// configuration model's molar weights MWS (of IRXNCFGMODEL(ICFG); null when
// there is no such element) and the water component's name.
struct Terms {
  QZ_MF2CONC& m;
  qz::Array_S<QZ_MOLWEIGHT>* mws;
  const char* water;
};

qz::Array_S<QZ_MOLWEIGHT>* MolarWeights(QZ_MF2CONC& m, int icfg) {
  QZ_VEXRXNCFGMODEL* model = (*m.m_externals.IRXNCFGMODEL).FindElement(icfg);
  return model != nullptr ? &model->MWS : nullptr;
}

Expr Mws(const Terms& t, const char* c) {
  return t.mws != nullptr ? At(*t.mws, c) : Expr::Missing();
}
Expr Zc(const Terms& t, const char* c) { return At(t.m.Z, c); }
Expr Kmol(const Terms& t) { return Expr(*t.m.m_globals.KMOLE_TO_MOLE); }
Expr BarToN(const Terms& t) { return Expr(*t.m.m_globals.BAR_TO_N_M2); }
Expr P(const Terms& t) { return Expr(*t.m.m_externals.P); }
// Zw * MWSw.
Expr Water(const Terms& t) { return At(t.m.Z, t.water) * Mws(t, t.water); }

using Rhs = Expr (*)(const Terms&, const char*);

// The property routine a basis calls before its conversions.
enum class Routine { kNone, kActivity, kVapour, kLiquid };
// The phase a row is for: any, "Vapor", or any other text.
enum class Phase { kAny, kVapour, kLiquid };

// One basis: its text, the phase it is for, whether it needs water in the
// component list, its procedure call (routine, statement number, key), its
// conversion (statement number and right side) and, for a run-time block
// over Zw > 0, the block's number, the ELSE statement's number and right
// side.
struct Basis {
  const char* text;
  Phase phase;
  bool water;
  Routine routine;
  int call;
  int key;
  int equation;
  Rhs rhs;
  int block;
  int otherwise;
  Rhs otherRhs;
};

// clang-format off
const Basis kBases[] = {
  {"Mole fraction",      Phase::kAny,    false, Routine::kNone,     0,  0,         1,
   [](const Terms& t, const char* c) { return Zc(t, c); }, 0, 0, nullptr},
  {"Mass fraction",      Phase::kAny,    false, Routine::kNone,     0,  0,         2,
   [](const Terms& t, const char* c) { return (Zc(t, c) * Mws(t, c)) / t.m.MW; }, 0, 0, nullptr},
  {"Molarity",           Phase::kAny,    false, Routine::kNone,     0,  0,         3,
   [](const Terms& t, const char* c) { return Zc(t, c) * t.m.RHO; }, 0, 0, nullptr},
  {"Molality",           Phase::kAny,    true,  Routine::kNone,     0,  0,         4,
   [](const Terms& t, const char* c) { return (Zc(t, c) * Kmol(t)) / Water(t); }, 5, 5,
   [](const Terms& t, const char* c) { return Zc(t, c) * t.m.RHO; }},
  {"Partial pressure",   Phase::kAny,    false, Routine::kNone,     0,  0,         6,
   [](const Terms& t, const char* c) { return Zc(t, c) * (P(t) * BarToN(t)); }, 0, 0, nullptr},
  {"Mass concentration", Phase::kAny,    false, Routine::kNone,     0,  0,         7,
   [](const Terms& t, const char* c) { return (Zc(t, c) * t.m.RHO) * Mws(t, c); }, 0, 0, nullptr},
  {"Mole gamma",         Phase::kAny,    false, Routine::kActivity, 8,  123907264, 9,
   [](const Terms& t, const char* c) { return Zc(t, c) * At(t.m.GAMMA, c); }, 0, 0, nullptr},
  {"Molal gamma",        Phase::kAny,    true,  Routine::kActivity, 10, 123907456, 11,
   [](const Terms& t, const char* c) {
     return (At(t.m.GAMMA, c) * (Zc(t, c) * Kmol(t))) / Water(t);
   }, 10, 12,
   [](const Terms& t, const char* c) { return Zc(t, c) * At(t.m.GAMMA, c); }},
  {"Fugacity",           Phase::kVapour, false, Routine::kVapour,   13, 123909056, 14,
   [](const Terms& t, const char* c) {
     return (At(t.m.FUGA_COEFF_VAP, c) * P(t)) * (Zc(t, c) * BarToN(t));
   }, 0, 0, nullptr},
  {"Fugacity",           Phase::kLiquid, false, Routine::kLiquid,   15, 123909120, 16,
   [](const Terms& t, const char* c) {
     return (At(t.m.FUGA_COEFF_LIQ, c) * Zc(t, c)) * (P(t) * BarToN(t));
   }, 0, 0, nullptr},
  {"Activity",           Phase::kVapour, false, Routine::kVapour,   17, 123908800, 18,
   [](const Terms& t, const char* c) {
     return ((At(t.m.FUGA_COEFF_VAP, c) * P(t)) * Zc(t, c)) / t.m.P_REF;
   }, 0, 0, nullptr},
  {"Activity",           Phase::kLiquid, false, Routine::kLiquid,   19, 123908928, 20,
   [](const Terms& t, const char* c) {
     return ((At(t.m.FUGA_COEFF_LIQ, c) * Zc(t, c)) * P(t)) / t.m.P_REF;
   }, 0, 0, nullptr},
};
// clang-format on

// The first row whose text is CBASIS's and whose phase and water
// condition hold; null for none.
const Basis* BasisOf(const char* basis, const char* phase, bool hasWater) {
  const bool vapour = qz::SameText(phase, "Vapor");
  for (const Basis& b : kBases) {
    if (!qz::SameText(basis, b.text)) continue;
    if (b.water && !hasWater) continue;
    if (b.phase == Phase::kVapour && !vapour) continue;
    if (b.phase == Phase::kLiquid && vapour) continue;
    return &b;
  }
  return nullptr;
}

}  // namespace

// Every statement in group base + 1: the basis's procedure call (n outputs),
// then one conversion per component, a run-time pair over Zw > 0 counted
// once.
void QZ_MF2CONC::Equations(qz::EquationWalk& eq) {
  using qz::Args;
  using qz::Over;
  const QZ_SetValue& components = eq.Read(ComponentList);
  const char* water = eq.Read(*m_globals.WATERID);
  const Basis* basis =
      BasisOf(eq.Read(CBASIS), eq.Read(PHASE), SetContainsName(water, components) != 0);
  if (basis == nullptr) return;
  QZ_COMPONENTLISTNAME* list = &ComponentList;
  QZ_TEMPERATURE& t = *m_externals.T;
  QZ_PRESSURE& p = *m_externals.P;
  const Over<qz::Array_S<QZ_MOLEFRACTION>> z{Z, components};
  switch (basis->routine) {
    case Routine::kNone:
      break;
    case Routine::kActivity:
      eq.Call<QZProc_PACT_COEFF_LIQ>(*this, basis->call, 1, basis->key, 0,
                                     Args(t, p, z, Over{GAMMA, components}), 0, list);
      break;
    case Routine::kVapour:
      eq.Call<QZProc_PFUGA_VAP>(*this, basis->call, 1, basis->key, 0,
                                Args(t, p, z, Over{FUGA_COEFF_VAP, components}), 0, list);
      break;
    case Routine::kLiquid:
      eq.Call<QZProc_PFUGA_LIQ>(*this, basis->call, 1, basis->key, 0,
                                Args(t, p, z, Over{FUGA_COEFF_LIQ, components}), 0, list);
      break;
  }
  const int icfg = (*m_externals.ICFG).v();
  const Terms terms{*this, MolarWeights(*this, icfg), water};
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    const char* name = eq.Read(c);
    const Expr conc = At(CONC, name);
    if (basis->block == 0) {
      eq.Equation(basis->equation, 1, Equals(conc, basis->rhs(terms, name)));
      continue;
    }
    // "QZ_Eqn11" reaches the configuration model through the set {ICFG}.
    QZ_IntSetValue configurations;
    configurations.Add(icfg);
    for (QZ_IntegerSetIter k(configurations); k.More(); k.Next()) {
      // A branch whose expression is missing (no MWS to read) leaves the
      // whole pair out in both views, never one branch alone.
      const Terms selected{*this, MolarWeights(*this, k.v()), water};
      const Expr then = Equals(conc, basis->rhs(selected, name));
      const Expr otherwise = Equals(conc, basis->otherRhs(selected, name));
      if (then.missing() || otherwise.missing()) continue;
      eq.If(
          basis->block, Gt(At(Z, water), 0), [&] { eq.Equation(basis->equation, 1, then); },
          [&] { eq.Equation(basis->otherwise, 1, otherwise); });
    }
  }
}

// --- QZ_CALCCONC ----------------------------------------------------------------------------

int QZ_CALCCONC::Refusal() {
  if (qz::IsBound(IRXNCFG)) return 0;
  return qz::rates::RefuseUnboundConfiguration(this, IRXNCFG.v());
}

// Per concentration type i of the configuration, the phase p of its row:
// DRVFORCE(i)'s density, composition and molar weight from the holder's
// of p. An element missing on either side leaves its equation out in both
// views.
void QZ_CALCCONC::Equations(qz::EquationWalk& eq) {
  QZ_VEXRXNCFG& configuration = *IRXNCFG;
  const QZ_SetValue& components = eq.Read(ComponentList);
  const QZ_SetValue& types = eq.Read(configuration.CONCTYPESET);
  auto& drvforce = *m_externals.DRVFORCE;
  auto& rho = *m_externals.RHO;
  auto& z = *m_externals.Z;
  auto& mw = *m_externals.MW;
  for (QZ_IntegerSetIter i(types); i.More(); i.Next()) {
    const QZ_STRINGPARAMETER* row = configuration.ACTIVECONCTYPE.FindElement(i.v(), 1);
    const char* phase = row != nullptr ? eq.Read(*row) : "";
    QZ_MF2CONC* target = drvforce.FindElement(i.v());
    eq.Equation(1, 1, Equals(Of(target != nullptr ? &target->RHO : nullptr), At(rho, phase)));
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* name = eq.Read(c);
      eq.Equation(
          2, 1,
          Equals(target != nullptr ? At(target->Z, name) : Expr::Missing(), At(z, phase, name)));
    }
    eq.Equation(3, 1, Equals(Of(target != nullptr ? &target->MW : nullptr), At(mw, phase)));
  }
}
