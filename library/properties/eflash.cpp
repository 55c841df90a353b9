// The bindings and assignments of the electrolyte flash and of its
// external-variable form (rows in eflash.h), their product members, and the
// check of what they read of their chemistry.
//
// Both forms read the chemistry through CHEM, by the names of their own
// component list: a chemistry whose list lacks one of those names has
// nothing to give for it, and the flash refuses (assignments, set-up and
// pattern) with a message naming the component and the structure; so it
// does while CHEM is unbound, naming CHEMISTRYNAME's text. The arrays over
// the chemistry's reactions are bound only while CHEM is; a binding without
// it leaves them unbound and the set-up refused until a later one binds
// them.
#include <cmath>
#include <cstdio>

#include "base/helpers.h"
#include "frame/container_ops.h"
#include "properties/eflash_chemistry.h"
#include "properties/flash_assignments.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"
#include "zebexp/messages.h"

namespace {

#define QZ_EFLASH_ARGC(...) \
  QZ_EFLASH_ARGC_I(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define QZ_EFLASH_ARGC_I(A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12, A13, A14, A15, A16, N, \
                         ...)                                                                      \
  N
#define QZ_EFLASH_COUNT(KIND, ...) QZ_EFLASH_COUNT_##KIND(__VA_ARGS__)
#define QZ_EFLASH_COUNT_LINKS(HOLDER) +qz::links::HOLDER::kCount
#define QZ_EFLASH_COUNT_EXTERNALS(...) +QZ_EFLASH_ARGC(__VA_ARGS__)
#define QZ_EFLASH_COUNT_MEMBER(...) +1
#define QZ_EFLASH_COUNT_DIMENSIONS(...)
#define QZ_EFLASH_COUNT_GLOBAL_DEFAULTS(...)
#define QZ_EFLASH_COUNT_ASSIGNMENTS(...)
#define QZ_EFLASH_COUNT_EQUATIONS(...)
#define QZ_EFLASH_COUNT_USABLE(...)
#define QZ_EFLASH_COUNT_COMPLETE(...)
#define QZ_EFLASH_COUNT_DECLARE(...)
#define QZ_EFLASH_MEMBERS(NAME) (0 QZ_BODY_##NAME(QZ_EFLASH_COUNT))

static_assert(qz::links::PROPS_EFLASH::kCount == 6 && qz::links::PROPS_EFLASH_EXT::kCount == 6,
              "six global links each");
static_assert(QZ_EFLASH_MEMBERS(PROPS_EFLASH) == 79, "electrolyte flash: 79 members");
static_assert(QZ_EFLASH_ARGC((EFFTYPE), (GEN), (HLS), (HV), (LSF), (MWV), (P), (RHOV), (T), (VF),
                             (XS), (Y)) == 12 &&
                  QZ_EFLASH_MEMBERS(PROPS_EFLASH_EXT) == 83,
              "external-variable electrolyte flash: 83 members, 12 of them external");

}  // namespace

namespace qz::flash {

// --- the chemistry ---------------------------------------------------------------------

QZ_CHEMISTRY* BoundChemistry(QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>& chem) {
  return IsBound(chem) ? &*chem : nullptr;
}

int ChemistryRefusal(const QZ_Type& model, QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>& chem,
                     const QZ_STRINGPARAMETER& name, const YWValue& components) {
  char text[320];
  QZ_CHEMISTRY* chemistry = BoundChemistry(chem);
  if (chemistry == nullptr) {
    std::snprintf(text, sizeof text, "no chemistry structure bound for CHEMISTRYNAME \"%s\"",
                  name.v());
    QZ_ReportMessage(&model, text);
    return kUnboundReference;
  }
  const YWValue& own = chemistry->ComponentList.v();
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    if (own >= c.v()) continue;
    std::snprintf(text, sizeof text,
                  "component %s of the component list is not in the component list of the "
                  "chemistry structure \"%s\"",
                  c.v(), chem.v());
    QZ_ReportMessage(&model, text);
    return kUnboundReference;
  }
  return 0;
}

const char* ComponentType(const QZ_CHEMISTRY& chem, const char* component) {
  const QZ_CTYPETYPE* type = chem.CTYPE.FindElement(component);
  return type != nullptr ? type->v() : "";
}

int SaltReactionOf(const QZ_CHEMISTRY& chem, const char* component) {
  const QZ_INTEGERPARAMETER* salt = chem.CSALT.FindElement(component);
  return salt != nullptr ? salt->v() : 0;
}

namespace {

// --- bindings ----------------------------------------------------------------------------

// The arrays in the form's binding order: those over the component list
// always, those over the chemistry's reactions while CHEM is bound.
template <class Flash>
void BindElectrolyteFlash(Flash& f) {
  constexpr bool kExternal = qz::detail::OwnsExternals<Flash>::value;
  QZ_STRINGSET& components = f.ComponentList.Components();
  QZ_CHEMISTRY* chem = BoundChemistry(f.CHEM);
  f.m_chemistryPending = chem == nullptr;
  (*f.ZF).SetDim(components);
  if constexpr (!kExternal) (*f.XS).SetDim(components);
  (*f.X).SetDim(components);
  (*f.XT).SetDim(components);
  (*f.XLOG).SetDim(components);
  if constexpr (kExternal)
    (*f.ACTC).SetDim(components);
  else
    (*f.Y).SetDim(components);
  (*f.ZT).SetDim(components);
  if (chem != nullptr) {
    (*f.W).SetDim(chem->NSRXN, components);
    (*f.HS).SetDim(chem->NSRXN);
    (*f.SS).SetDim(chem->NSRXN);
    (*f.RHOS).SetDim(chem->NSRXN);
    (*f.RHOMS).SetDim(chem->NSRXN);
    (*f.MWS).SetDim(chem->NSRXN);
    (*f.SF).SetDim(chem->NSRXN);
    (*f.SFACTOR).SetDim(chem->NSRXN);
    (*f.SFACTORLOG).SetDim(chem->NSRXN);
  }
  if constexpr (!kExternal) (*f.GEN).SetDim(components);
  (*f.KVLE).SetDim(components);
  (*f.EFF).SetDim(components);
  (*f.YIN).SetDim(components);
  (*f.RESID).SetDim(components);
  if (chem == nullptr) return;
  (*f.EQRESID).SetDim(chem->NRXN);
  if constexpr (kExternal) {
    (*f.TERMP).SetDim(chem->NRXN, components);
    (*f.TERMR).SetDim(chem->NRXN, components);
    (*f.KCHELOG).SetDim(chem->NRXN);
  }
  (*f.EXT).SetDim(chem->NRXN);
  (*f.XSALT).SetDim(chem->NSRXN);
  (*f.XIONPROD).SetDim(chem->NSRXN);
}

// --- assignments ---------------------------------------------------------------------------

template <class Links>
void ElectrolyteDefaults(AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links, (GLOBALFLASHBASIS, "Equation"), (GLOBALFLASHSMOOTHTOL, 1e-6),
                   (P_MAX, 500.0), (P_MIN, 1e-5), (T_MAX, 9726.85), (T_MIN, -253.15));
}

// Lower bound 0, upper bound 1 and value 0 of the element j of `array` for
// each j of `set`, each a loop of its own (k to k + 2).
template <class Array>
void SlackEachElement(AssignmentRun& run, int k, Array& array, const YWValue& set) {
  for (QZ_IntegerSetIter j(set); j.More(); j.Next())
    run.Assign(k, LowerOf(array.FindElement(j.v())), 0.0);
  for (QZ_IntegerSetIter j(set); j.More(); j.Next())
    run.Assign(k + 1, UpperOf(array.FindElement(j.v())), 1.0);
  for (QZ_IntegerSetIter j(set); j.More(); j.Next())
    run.Assign(k + 2, array.FindElement(j.v()), 0.0);
}

// Lower bound 0, upper bound 1 and value `value` of a fraction or slack
// (k to k + 2).
void Bounded(AssignmentRun& run, int k, QZ_VarParam& variable, double value) {
  run.Assign(k, variable.LOWER(), 0.0);
  run.Assign(k + 1, variable.UPPER(), 1.0);
  run.Assign(k + 2, variable, value);
}

// Whether every member of `set` (a reaction's reactants or products; none
// for a missing element) is in the component list.
bool AllListed(const QZ_STRINGSET* set, const YWValue& components) {
  if (set == nullptr) return true;
  QZ_StrSetValue listed(set->v());
  listed *= components;
  return SetElementCount(listed) == SetElementCount(set->v());
}

bool IsLocal(const QZ_CHEMISTRY& chem, int r, const YWValue& components) {
  return AllListed(chem.REAC.FindElement(r), components) &&
         AllListed(chem.PROD.FindElement(r), components);
}

// `set` with the integer r added or removed, as a set value of its own.
QZ_IntSetValue WithReaction(const QZ_INTEGERSET& set, int r, bool add) {
  QZ_IntSetValue members;
  members += set.v();
  QZ_IntSetValue one;
  one.Add(r);
  if (add)
    members += one;
  else
    members -= one;
  return members;
}

// Assignments 71 to 74 (k to k + 3): the local reactions and local salt
// reactions of the chemistry.
template <class Flash>
void LocalReactions(AssignmentRun& run, int k, Flash& f, const QZ_CHEMISTRY& chem,
                    const YWValue& components) {
  for (QZ_IntegerSetIter r(chem.NRXN.v()); r.More(); r.Next()) {
    const bool local = IsLocal(chem, r.v(), components);
    run.Assign(local ? k : k + 1, f.NRXN, WithReaction(f.NRXN, r.v(), local));
    const QZ_RXN_TYPETYPE* type = chem.RXN_TYPE.FindElement(r.v());
    if (type == nullptr || !SameText(type->v(), "Salt")) continue;
    const bool salt = IsLocal(chem, r.v(), components);
    run.Assign(salt ? k + 2 : k + 3, f.NSRXN, WithReaction(f.NSRXN, r.v(), salt));
  }
}

// The product over the members s of `set` in set order of factor(s), the
// element at position n + 1 left out (none for a negative n); NaN for a
// member without an element of X.
template <class Flash, class Factor>
double ProductOver(Flash& f, const QZ_STRINGSET* set, int n, Factor factor) {
  double product = 1.0;
  if (set == nullptr) return product;
  for (QZ_StringSetIter s(set->v()); s.More(); s.Next()) {
    const int c = n--;
    if (c == 0) continue;
    const QZ_MOLEFRACTION* x = f.X.FindElement(s.v());
    if (x == nullptr) return std::nan("");
    product = factor(x->v()) * product;
  }
  return product;
}

// Assignments 75 to 83 (k to k + 8): the ion products (one that is not
// finite, an element of X missing or an overflow, is not assigned, and the
// run logs the skip), then per component the salt and vapour
// initialisation.
template <class Flash>
void SaltPhases(AssignmentRun& run, int k, Flash& f, const QZ_CHEMISTRY& chem,
                const YWValue& components) {
  auto& XS = by_name::XS(f);
  auto& Y = by_name::Y(f);
  for (QZ_IntegerSetIter j(f.NSRXN.v()); j.More(); j.Next()) {
    const double product =
        ProductOver(f, chem.P1.FindElement(j.v()), -1, [](double x) { return x; }) *
        ProductOver(f, chem.P2.FindElement(j.v()), -1, [](double x) { return x * x; });
    run.AssignFinite(k, f.XIONPROD.FindElement(j.v()), product);
  }
  const bool vaporLiquid = SameText(f.VALIDPHASES.v(), "Vapor-Liquid");
  for (QZ_StringSetIter i(components); i.More(); i.Next()) {
    const char* type = ComponentType(chem, i.v());
    const bool salt = SameText(type, "Salt");
    if (salt || SameText(type, "Dis")) run.Assign(k + 1, f.X.FindElement(i.v()), 0.0);
    if (vaporLiquid && !SameText(type, "VLE")) run.Assign(k + 2, Y.FindElement(i.v()), 0.0);
    for (QZ_IntegerSetIter j(f.NSRXN.v()); j.More(); j.Next()) {
      if (!salt || SaltReactionOf(chem, i.v()) != j.v()) {
        run.Assign(k + 8, f.W.FindElement(j.v(), i.v()), 0.0);
        continue;
      }
      run.Assign(k + 3, f.W.FindElement(j.v(), i.v()), 1.0);
      QZ_REALPARAMETER* xsalt = f.XSALT.FindElement(j.v());
      if (const auto* xs = XS.FindElement(i.v())) run.Assign(k + 4, xsalt, xs->v());
      QZ_NOTYPE* slack = f.SFACTOR.FindElement(j.v());
      const QZ_REALPARAMETER* ionProduct = f.XIONPROD.FindElement(j.v());
      if (xsalt == nullptr || ionProduct == nullptr) continue;
      if (xsalt->v() > 1e-5)
        run.Assign(k + 5, slack, 0);
      else if (ionProduct->v() < 1e-10)
        run.Assign(k + 6, slack, 1);
      else
        run.Assign(k + 7, slack, 0.1);
    }
  }
}

// Assignment 84 (k): the extent of the one reaction of a component that
// takes part in only one, from its generation; skipped where the
// coefficient is 0, and not assigned (the run logs the skip) where the
// quotient is not finite.
void ExtentsFromGeneration(AssignmentRun& run, int k, QZ_PROPS_EFLASH& f, const QZ_CHEMISTRY& chem,
                           const YWValue& components) {
  if (SameText(f.VALIDPHASES.v(), "Vapor-Only") || !SameText(f.TCRXNS.v(), "YES")) return;
  for (QZ_StringSetIter i(components); i.More(); i.Next()) {
    const QZ_INTEGERSET* reactions = chem.RXNSET.FindElement(i.v());
    if (reactions == nullptr || SetElementCount(reactions->v()) != 1) continue;
    const int r = reactions->v().Integer(0);
    const QZ_REALPARAMETER* stoic = chem.STOIC.FindElement(r, i.v());
    const QZ_NOTYPE* gen = f.GEN.FindElement(i.v());
    if (stoic == nullptr || gen == nullptr || stoic->v() == 0.0) continue;
    const double extent = gen->v() / stoic->v();
    run.AssignFinite(k, f.EXT.FindElement(r), extent);
  }
}

// Assignments 7 to 83 of the flash, 7 to 85 of the external-variable form
// (its 29 and 30 for ACTC, the rest two higher from 29 on); false when the
// flash refused after binding CHEM.
template <class Flash>
bool ElectrolyteAssignments(AssignmentRun& run, Flash& f) {
  constexpr bool kExternal = qz::detail::OwnsExternals<Flash>::value;
  const YWValue& components = f.ComponentList.v();
  auto& g = f.m_globals;
  run.Assign(7, f.CHEMISTRYNAME, "");
  run.Assign(8, f.CHEM, f.CHEMISTRYNAME.v());
  if (const int refused = ChemistryRefusal(f, f.CHEM, f.CHEMISTRYNAME, components)) {
    run.Refuse(refused);
    return false;
  }
  const QZ_CHEMISTRY& chem = *BoundChemistry(f.CHEM);
  run.Assign(9, f.NRXN, QZ_SetValue());
  run.Assign(10, f.NSRXN, QZ_SetValue());
  run.Assign(11, f.FLASHSMOOTHTOL, (*g.GLOBALFLASHSMOOTHTOL).v());
  run.Assign(12, by_name::EFFTYPE(f), "Vaporization");
  run.Assign(13, f.FLASHBASIS, (*g.GLOBALFLASHBASIS).v());
  run.Assign(14, f.METHOD.VALID(), QZ_StrSetValue("Log\"NoLog\""));
  run.Assign(15, f.METHOD, chem.METHOD.v());
  run.Assign(16, f.T_25, 25);
  run.Assign(17, f.P_1, 1.01325);
  run.Assign(18, f.APPROXSOLIDDEN, "No");
  run.Assign(19, f.ENTROPYCALCULATION, "No");
  run.Assign(20, f.MATERIALBALANCE, "No");
  run.Assign(21, f.ENERGYBALANCE, "No");
  run.Assign(22, f.FF, 1.0);
  run.Assign(23, by_name::LSF(f), 1.0);
  UniformFractions(run, 24, by_name::XS(f), components);
  run.Assign(25, f.LF, 1.0);
  UniformFractions(run, 26, f.X, components);
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    if (const QZ_MOLEFRACTION* x = f.X.FindElement(i.v()))
      run.Assign(27, f.XT.FindElement(i.v()), x->v());
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    run.Assign(28, f.XLOG.FindElement(i.v()), std::log(1.0 / SetElementCount(components)));
  int d = 0;  // the external-variable form's numbers from 29 on are two higher
  if constexpr (kExternal) {
    for (QZ_StringSetIter i(components); i.More(); i.Next())
      run.Assign(29, f.ACTC.FindElement(i.v()), 1.0);
    for (QZ_StringSetIter i(components); i.More(); i.Next())
      run.Assign(30, UpperOf(f.ACTC.FindElement(i.v())), 1e30);
    d = 2;
  }
  run.Assign(29 + d, by_name::VF(f), 1.0);
  run.Assign(30 + d, f.VFR.LOWER(), -1);
  run.Assign(31 + d, f.VFR.UPPER(), 2);
  run.Assign(32 + d, f.TF, 1.0);
  SlackEachElement(run, 33 + d, f.SF, chem.NSRXN.v());
  SlackEachElement(run, 36 + d, f.SFACTOR, chem.NSRXN.v());
  Bounded(run, 39 + d, f.VF1, 0.5);
  Bounded(run, 42 + d, f.LF1, 0.5);
  Bounded(run, 45 + d, f.VFACTOR, 0.0);
  Bounded(run, 48 + d, f.LFACTOR, 0.0);
  run.Assign(51 + d, f.ZFACTOR, 1.0);
  auto& GEN = by_name::GEN(f);
  for (QZ_StringSetIter i(components); i.More(); i.Next())
    run.Assign(52 + d, GEN.FindElement(i.v()), 0.0);
  FixEachElement(run, 53 + d, f.KVLE, components, &kOne);
  FixEachElement(run, 55 + d, f.EFF, components, &kOne);
  UniformFractions(run, 57 + d, f.YIN, components);
  FixEachElement(run, 58 + d, f.RESID, components, &kZero);
  run.Assign(60 + d, f.KTOL, 1e-30);
  for (QZ_IntegerSetIter r(chem.NRXN.v()); r.More(); r.Next())
    run.Assign(61 + d, SpecOf(f.EQRESID.FindElement(r.v())), QZ_SPEC_FIXED);
  for (QZ_IntegerSetIter r(chem.NRXN.v()); r.More(); r.Next())
    run.Assign(62 + d, f.EQRESID.FindElement(r.v()), 0.0);
  for (QZ_IntegerSetIter r(chem.NRXN.v()); r.More(); r.Next())
    run.Assign(63 + d, f.EXT.FindElement(r.v()), 0.0);
  auto& P = by_name::P(f);
  StateBounds(run, 64 + d, by_name::T(f), P, g);
  run.Assign(68 + d, f.PT, P.v());
  run.Assign(69 + d, f.PT.LOWER(), (*g.P_MIN).v());
  run.Assign(70 + d, f.PT.UPPER(), (*g.P_MAX).v());
  LocalReactions(run, 71 + d, f, chem, components);
  SaltPhases(run, 75 + d, f, chem, components);
  return true;
}

template <class Flash>
double IonProduct1(Flash& f, QZ_IntegerSetIter& j, int n) {
  return ProductOver(f, (*f.CHEM).P1.FindElement(j.v()), n, [](double x) { return x; });
}
template <class Flash>
double IonProduct2(Flash& f, QZ_IntegerSetIter& j, int n) {
  return ProductOver(f, (*f.CHEM).P2.FindElement(j.v()), n, [](double x) { return x * x; });
}

}  // namespace
}  // namespace qz::flash

// --- the electrolyte flash -------------------------------------------------------------------

void QZ_PROPS_EFLASH::Dimensions() { qz::flash::BindElectrolyteFlash(*this); }
void QZ_PROPS_EFLASH::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::ElectrolyteDefaults(run, m_globals);
}
void QZ_PROPS_EFLASH::Assignments(qz::AssignmentRun& run) {
  if (!qz::flash::ElectrolyteAssignments(run, *this)) return;
  qz::flash::ExtentsFromGeneration(run, 84, *this, *qz::flash::BoundChemistry(CHEM),
                                   ComponentList.v());
}
int QZ_PROPS_EFLASH::Refusal() {
  if (m_chemistryPending) return qz::kUnboundReference;
  return qz::flash::ChemistryRefusal(*this, CHEM, CHEMISTRYNAME, ComponentList.v());
}
double QZ_PROPS_EFLASH::Prod119125312(QZ_IntegerSetIter& j, int n) {
  return qz::flash::IonProduct1(*this, j, n);
}
double QZ_PROPS_EFLASH::Prod119126152(QZ_IntegerSetIter& j, int n) {
  return qz::flash::IonProduct2(*this, j, n);
}

// --- the external-variable form ------------------------------------------------------------

void QZ_PROPS_EFLASH_EXT::Dimensions() { qz::flash::BindElectrolyteFlash(*this); }
void QZ_PROPS_EFLASH_EXT::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::ElectrolyteDefaults(run, m_globals);
}
void QZ_PROPS_EFLASH_EXT::Assignments(qz::AssignmentRun& run) {
  qz::flash::ElectrolyteAssignments(run, *this);
}
int QZ_PROPS_EFLASH_EXT::Refusal() {
  if (m_chemistryPending) return qz::kUnboundReference;
  return qz::flash::ChemistryRefusal(*this, CHEM, CHEMISTRYNAME, ComponentList.v());
}
// The holder's GEN, XS and Y hold the element of every component of this
// flash's list.
bool QZ_PROPS_EFLASH_EXT::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::HolderHasEach(*this, "GEN", m_externals.GEN, components) &&
         qz::HolderHasEach(*this, "XS", m_externals.XS, components) &&
         qz::HolderHasEach(*this, "Y", m_externals.Y, components);
}
double QZ_PROPS_EFLASH_EXT::Prod118965776(QZ_IntegerSetIter& j, int n) {
  return qz::flash::IonProduct1(*this, j, n);
}
double QZ_PROPS_EFLASH_EXT::Prod118965856(QZ_IntegerSetIter& j, int n) {
  return qz::flash::IonProduct2(*this, j, n);
}
