// What the equation walks of every family share beyond the walk itself
// (frame/equation_walk.h).
//
//   - Option tests by view: Is(eq, "Equation", FLASHBASIS) compares the
//     literal with the option's text as the walk's view reads it
//     (eq.Read), without regard to case. Every branch test of a walk goes
//     through it.
//   - Procedure arguments: Args(T, P, Over{Y, components}, 0.0, 1, loop, HV)
//     is one pass over a call's arguments, in order: a variable or
//     parameter, an array over a set (only the elements that exist, their
//     number as the dimension size, in set order, read afresh in each
//     pass), a real or integer constant, the current element of a loop. It
//     keeps constants and Over's by value and refers to the rest, which
//     must outlive it. A family passes an argument of its own kind by
//     adding a Pass overload beside that kind.
//   - Members by name: by_name::T(model) is the model's own T, or the
//     object its external reference T reaches (*m_externals.T), so one walk
//     serves a sub-model and its external-variable form.
//   - Statement sites as data: a class's table gives each statement of its
//     walk its number among the class's statements in source order, its
//     label (null: "QZ_Eqn<number>") and its key (procedure calls).
//   - A holder's arrays checked for the elements of the type's own
//     components (HolderHasEach, for a COMPLETE row).
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "base/expression.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "references/external.h"
#include "zebexp/procedures.h"
#include "zebexp/vars.h"

namespace qz {

// --- option tests ----------------------------------------------------------------

// The option's text, as the view reads it, is `literal` without regard to
// case.
inline bool Is(const EquationWalk& eq, const char* literal, const QZ_STRINGPARAMETER& option) {
  return SameText(literal, eq.Read(option));
}

// --- procedure arguments ---------------------------------------------------------

// An array argument: the elements of `array` for the members of `set`.
template <class A>
struct Over {
  A& array;
  const YWValue& set;
};
template <class A>
Over(A&, const YWValue&) -> Over<A>;

inline void Pass(QZ_DynamicProcExtensions& p, QZ_VarParam& v) { p.Argument(v); }
inline void Pass(QZ_DynamicProcExtensions& p, double constant) { p.Argument(constant); }
inline void Pass(QZ_DynamicProcExtensions& p, int constant) { p.Argument(constant); }
inline void Pass(QZ_DynamicProcExtensions& p, QZ_StringSetIter& loop) { p.Argument(loop); }
template <class A>
void Pass(QZ_DynamicProcExtensions& p, const Over<A>& a) {
  int n = 0;
  for (QZ_StringSetIter c(a.set); c.More(); c.Next())
    if (a.array.FindElement(c.v()) != nullptr) ++n;
  p.Argument();
  p.SetDimensionSize(n);
  for (QZ_StringSetIter c(a.set); c.More(); c.Next())
    if (auto* element = a.array.FindElement(c.v())) p.Element(*element);
}

// One pass over a call's arguments, in order: what is given as a
// temporary is kept, the rest referred to.
template <class... A>
auto Args(A&&... arguments) {
  return [kept = std::tuple<A...>(std::forward<A>(arguments)...)](QZ_DynamicProcExtensions& p) {
    std::apply([&p](auto&&... a) { (Pass(p, a), ...); }, kept);
  };
}

// --- members by name ---------------------------------------------------------------

// by_name::NAME(model): the model's member NAME, or the object that its
// external reference NAME reaches. Written inside namespace qz::by_name.
#define QZ_MEMBER_BY_NAME(NAME)                                               \
  template <class M, class = void>                                            \
  struct Owns_##NAME : std::false_type {};                                    \
  template <class M>                                                          \
  struct Owns_##NAME<M, std::void_t<decltype(&M::NAME)>> : std::true_type {}; \
  template <class M>                                                          \
  auto& NAME(M& model) {                                                      \
    if constexpr (Owns_##NAME<M>::value)                                      \
      return model.NAME;                                                      \
    else                                                                      \
      return *model.m_externals.NAME;                                         \
  }
namespace by_name {
QZ_MEMBER_BY_NAME(EFFTYPE)
QZ_MEMBER_BY_NAME(HL)
QZ_MEMBER_BY_NAME(HL1)
QZ_MEMBER_BY_NAME(HL2)
QZ_MEMBER_BY_NAME(HV)
QZ_MEMBER_BY_NAME(LF)
QZ_MEMBER_BY_NAME(LF1)
QZ_MEMBER_BY_NAME(LF2)
QZ_MEMBER_BY_NAME(MWV)
QZ_MEMBER_BY_NAME(P)
QZ_MEMBER_BY_NAME(RHOV)
QZ_MEMBER_BY_NAME(T)
QZ_MEMBER_BY_NAME(VF)
QZ_MEMBER_BY_NAME(X)
QZ_MEMBER_BY_NAME(X1)
QZ_MEMBER_BY_NAME(X2)
QZ_MEMBER_BY_NAME(Y)
}  // namespace by_name
// (QZ_MEMBER_BY_NAME stays defined: a family adds the names its own walk
// reaches in its own header, in namespace qz::by_name.)

// --- statement sites ------------------------------------------------------------------

// One statement of a class's walk: its number among the class's statements
// in source order (0: the class has no such statement), its label (null for
// a numbered statement, "QZ_Eqn<number>") and, for a procedure call, the
// key its call site passes.
struct Site {
  int number;
  const char* label;
  int key;
};

// The statement's name as the walk registers it, in a buffer of its own.
class SiteName {
 public:
  explicit SiteName(const Site& site) : m_numbered("QZ_Eqn", site.number), m_label(site.label) {}
  const char* text() const { return m_label != nullptr ? m_label : m_numbered.text; }

 private:
  StatementName m_numbered;
  const char* m_label;
};

// An equation of a site, in group g.
inline void Equation(EquationWalk& eq, const Site& site, int group, const expr::Expr& residual) {
  eq.Equation(SiteName(site).text(), group, residual);
}

// A procedure call of a site, in group g, with its flag, arguments and the
// declaration's constructor arguments after the set-up flag.
template <class Proc, class Pass, class... Ctor>
void Call(EquationWalk& eq, QZ_ModelTypeEx& model, const Site& site, int group, int flag,
          const Pass& args, Ctor... ctor) {
  eq.Call<Proc>(model, SiteName(site).text(), group, site.key, flag, args, ctor...);
}

// --- a holder's arrays -------------------------------------------------------------

// Logs, on `model`, that the holder's array `reference` lacks the element
// of `component`.
void ReportMissingElement(const QZ_Type& model, const char* reference, const char* component);

// The object an external reference reaches, or null while it is unbound.
template <class A>
const A* Linked(const QZ_External<A>& reference) {
  return static_cast<const A*>(reference.ExternalLink());
}

// The holder's array that `reference` reaches holds an element for every
// member of `components`; false (with a message naming the reference and
// the first component without one) when it does not or is unbound.
template <class A>
bool HolderHasEach(const QZ_Type& model, const char* reference, const QZ_External<A>& link,
                   const YWValue& components) {
  const A* array = Linked(link);
  if (array == nullptr) return false;
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    if (array->FindElement(c.v()) == nullptr) {
      ReportMissingElement(model, reference, c.v());
      return false;
    }
  }
  return true;
}

}  // namespace qz
