// The common operations of every model, port and structure type, written
// once: QZ_CONTAINER_DEFINE(KIND, NAME, BASE) defines them for the class
// that QZ_CONTAINER_CLASS declared (frame/container_kit.h).
//
//   constructor(construct, container)
//       the base with false and the container, the members in class order
//       (their own constructors), the container field; then Construct when
//       asked
//   Construct()
//       the base's Construct, then the level's global links, its external
//       references, and every member row in its order, with AddProperty
//       (owner: the container field when set, else the object, read anew
//       for each), a port member then given the type's host port kind, a
//       member registered with an externals map then given the map
//   QZ_ContainerId, QZ_DefaultDESCRIPTION, ContainerDerivesFrom
//       "<Kind> NAME\tV10"; the derivation test compares without regard to
//       case, then asks the base
//   SetDims()
//       the type's Dimensions (when its references are bound), then the
//       base's
//   ExecuteAssignments(a, b) -> ExecuteAssignments0(a, b, 0)
//       the base's with a - 1 and b; then GlobalDefaults, IndexSets (pass 0),
//       Assignments, IndexSets (pass 1); the base's result unchanged, or the
//       refusal of GlobalDefaults (defaults that do not name the links;
//       nothing of the level assigned)
//   SetUpEquations()
//       the base's (a negative result returned at once, nothing changed);
//       the group base from m_stLastGroup; the walk in its set-up view; the
//       own equation count; SetLocalEqnCount(base + own)
//   JacPattern(rows, cols, equations)
//       ResetExpressions; the base's (its result starts the counter); the
//       walk in its pattern view with the stored group base; the own
//       pattern entry count (the advance of the first cursor); the counter
//   Residuals, Jacobian
//       0, touching nothing
//   operator=
//       the base's, each member's in class order, the four plain fields
//   StaticScript, Script
//       for a type with a SCRIPT row only: the script pair (frame/script.h)
// Every call of a base operation names the base directly, never through the
// virtual table. A type whose own references are not all bound refuses its
// assignments, set-up and pattern with kUnboundReference (nothing assigned
// or registered) and skips its Dimensions; so does a type with a COMPLETE
// row whose ReferencesComplete answers false, in the same three operations.
// A type with a USABLE row refuses its set-up and pattern with what its
// Refusal answers, and its assignments where they call run.Refuse.
#pragma once

#include <cstddef>
#include <type_traits>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/container_kit.h"
#include "frame/equation_walk.h"
#include "frame/script.h"
#include "references/reference_kit.h"

namespace qz {

namespace detail {

template <class C, class M>
C ClassOf(M C::*);

// Whether T itself (not a base) declares the hook or member.
#define QZ_KIT_OWNS(TRAIT, MEMBER)                   \
  template <class T, class = void>                   \
  struct TRAIT : std::false_type {};                 \
  template <class T>                                 \
  struct TRAIT<T, std::void_t<decltype(&T::MEMBER)>> \
      : std::is_same<decltype(::qz::detail::ClassOf(&T::MEMBER)), T> {};
QZ_KIT_OWNS(OwnsGlobalDefaults, GlobalDefaults)
QZ_KIT_OWNS(OwnsIndexSets, IndexSets)
QZ_KIT_OWNS(OwnsAssignments, Assignments)
QZ_KIT_OWNS(OwnsEquations, Equations)
QZ_KIT_OWNS(OwnsDimensions, Dimensions)
QZ_KIT_OWNS(OwnsCompleteness, ReferencesComplete)
QZ_KIT_OWNS(OwnsRefusal, Refusal)
QZ_KIT_OWNS(OwnsGlobals, m_globals)
QZ_KIT_OWNS(OwnsExternals, m_externals)
#undef QZ_KIT_OWNS

template <class T, class = void>
struct HasPortKind : std::false_type {};
template <class T>
struct HasPortKind<T, std::void_t<decltype(T::kHostPortKind)>> : std::true_type {};

}  // namespace detail

// Whether `block`, a string literal, is an externals map: pairs of
// non-empty names, external name then member name, each ended by a zero
// byte, then the empty name that the literal's own terminator makes.
template <std::size_t N>
constexpr bool IsExternalsMap(const char (&block)[N]) {
  std::size_t names = 0;
  std::size_t i = 0;
  while (i < N && block[i] != '\0') {
    while (i < N && block[i] != '\0') ++i;
    ++names;
    ++i;
  }
  return i == N - 1 && names > 0 && names % 2 == 0;
}

// Registers the members of one type in its order.
template <class T>
class Registrar {
 public:
  explicit Registrar(T& self) : m_self(self) {}

  template <class M>
  QZ_Type* Member(M& member, const char* name, const char* description, int direction) {
    QZ_Container* owner = RegistrationOwner(m_self.m_container, &m_self);
    QZ_Type* registered = member.AddProperty(owner, name, description, direction, false);
    if constexpr (std::is_base_of_v<QZ_PortType, M> && detail::HasPortKind<T>::value) {
      if (registered != nullptr) registered->HostPortType(T::kHostPortKind);
    }
    return registered;
  }
  // The same, then the externals map given to the object the registration
  // returned.
  template <class M>
  void Member(M& member, const char* name, const char* description, int direction,
              const char* externalsMap) {
    QZ_Type* registered = Member(member, name, description, direction);
    if (registered != nullptr) registered->ExternalsMap(externalsMap);
  }

  // The level's global links, then its external references, before every
  // other member, wherever their rows stand.
  void References() {
    if constexpr (detail::OwnsGlobals<T>::value) Group(m_self.m_globals);
    if constexpr (detail::OwnsExternals<T>::value) Group(m_self.m_externals);
  }

 private:
  template <class G>
  void Group(G& group) {
    group.Register(RegistrationOwner(m_self.m_container, &m_self));
  }

  T& m_self;
};

#define QZ_ROW_REGISTER(KIND, ...) QZ_ROW_REGISTER_##KIND(__VA_ARGS__)
#define QZ_ROW_REGISTER_MEMBER(NAME, TYPE, DIRECTION, DESCRIPTION) \
  registrar.Member(NAME, #NAME, DESCRIPTION, DIRECTION);
#define QZ_ROW_REGISTER_LINKS(HOLDER)
#define QZ_ROW_REGISTER_EXTERNALS(...)
#define QZ_ROW_REGISTER_PORT_KIND(...)
#define QZ_ROW_REGISTER_GLOBAL_DEFAULTS(...)
#define QZ_ROW_REGISTER_INDEX_SETS(...)
#define QZ_ROW_REGISTER_ASSIGNMENTS(...)
#define QZ_ROW_REGISTER_EQUATIONS(...)
#define QZ_ROW_REGISTER_DIMENSIONS(...)
#define QZ_ROW_REGISTER_COMPLETE(...)
#define QZ_ROW_REGISTER_USABLE(...)
#define QZ_ROW_REGISTER_SCRIPT(...)
#define QZ_ROW_REGISTER_DECLARE(...)
#define QZ_ROW_REGISTER_REGISTER(...) \
  QZ_KIT_CAT(QZ_ROW_REGISTER_LATER_, QZ_REF_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define QZ_ROW_REGISTER_LATER_3(NAME, DIRECTION, DESCRIPTION) \
  registrar.Member(NAME, #NAME, DESCRIPTION, DIRECTION);
#define QZ_ROW_REGISTER_LATER_4(NAME, DIRECTION, DESCRIPTION, MAP)                             \
  static_assert(::qz::IsExternalsMap(MAP),                                                     \
                "an externals map: pairs of names, external then member, then an empty name"); \
  registrar.Member(NAME, #NAME, DESCRIPTION, DIRECTION, MAP);

template <class T, class Base>
struct ContainerOps {
  // The references of T's own level, all bound.
  static bool OwnReferencesBound(const T& self) {
    bool bound = true;
    if constexpr (detail::OwnsGlobals<T>::value) bound = bound && IsBound(self.m_globals);
    if constexpr (detail::OwnsExternals<T>::value) bound = bound && IsBound(self.m_externals);
    (void)self;
    return bound;
  }

  // The references bound, and what they reach complete (the type's COMPLETE
  // row): the level may assign and register.
  static bool OwnReferencesUsable(const T& self) {
    if (!OwnReferencesBound(self)) return false;
    if constexpr (detail::OwnsCompleteness<T>::value) return self.ReferencesComplete();
    return true;
  }

  static void SetDims(T& self) {
    if constexpr (detail::OwnsDimensions<T>::value) {
      if (OwnReferencesBound(self)) self.Dimensions();
    }
    self.Base::SetDims();
  }

  static long ExecuteAssignments0(T& self, int a, int b) {
    const long result = self.Base::ExecuteAssignments(a - 1, b);
    if (!OwnReferencesUsable(self)) return kUnboundReference;
    AssignmentRun run(self, a, b);
    if constexpr (detail::OwnsGlobalDefaults<T>::value) {
      self.GlobalDefaults(run);
      if (run.Refusal() != 0) return run.Refusal();
    }
    if constexpr (detail::OwnsIndexSets<T>::value) {
      run.SetPass(0);
      self.IndexSets(run);
      run.SetPass(-1);
    }
    if constexpr (detail::OwnsAssignments<T>::value) {
      self.Assignments(run);
      if (run.Refusal() != 0) return run.Refusal();
    }
    if constexpr (detail::OwnsIndexSets<T>::value) {
      run.SetPass(1);
      self.IndexSets(run);
    }
    return result;
  }

  // 0, or the refusal of the type's USABLE row.
  static int Refusal(T& self) {
    if constexpr (detail::OwnsRefusal<T>::value) return self.Refusal();
    (void)self;
    return 0;
  }

  static int SetUpEquations(T& self) {
    const int base = self.Base::SetUpEquations();
    if (base < 0) return base;
    if (!OwnReferencesUsable(self)) return kUnboundReference;
    if (const int refused = Refusal(self)) return refused;
    self.m_groupBase = QZ_ModelType::m_stLastGroup;
    self.m_ownEquationCount = 0;
    int count = base;
    if constexpr (detail::OwnsEquations<T>::value) {
      SetUpSink sink(self, self.m_container, self.m_groupBase, count);
      EquationWalk walk(sink);
      self.Equations(walk);
    }
    self.m_ownEquationCount = count - base;
    return self.SetLocalEqnCount(count);
  }

  static int JacPattern(T& self, int*& rows, int*& cols, QZ_EquationType** equations) {
    if (!OwnReferencesUsable(self)) return kUnboundReference;
    if (const int refused = Refusal(self)) return refused;
    QZ_ModelExtensions& expressions = self;
    expressions.ResetExpressions();
    int counter = self.Base::JacPattern(rows, cols, equations);
    const int* const start = rows;
    if constexpr (detail::OwnsEquations<T>::value) {
      PatternSink sink(self, expressions, self.m_groupBase, counter, rows, cols);
      EquationWalk walk(sink);
      self.Equations(walk);
    }
    self.m_ownPatternCount = static_cast<int>(rows - start);
    return counter;
  }
};

}  // namespace qz

#define QZ_KIT_KIND_MODEL "Model"
#define QZ_KIT_KIND_PORT "Port"
#define QZ_KIT_KIND_STRUCTURE "Structure"

#define QZ_CONTAINER_DEFINE(KIND, NAME, BASE)                                               \
  QZ_##NAME::QZ_##NAME(bool construct, QZ_Container* container)                             \
      : BASE(false, container), m_container(container) {                                    \
    if (construct) Construct();                                                             \
  }                                                                                         \
  QZ_##NAME::~QZ_##NAME() = default;                                                        \
  QZ_##NAME& QZ_##NAME::operator=(const QZ_##NAME& other) = default;                        \
  const char* QZ_##NAME::QZ_ContainerId() { return QZ_KIT_KIND_##KIND " " #NAME "\tV10"; }  \
  const char* QZ_##NAME::QZ_DefaultDESCRIPTION() const { return QZ_ContainerId(); }         \
  bool QZ_##NAME::ContainerDerivesFrom(const char* id) const {                              \
    return ::qz::EqualNoCase(id, QZ_ContainerId()) || BASE::ContainerDerivesFrom(id);       \
  }                                                                                         \
  void QZ_##NAME::Construct() {                                                             \
    BASE::Construct();                                                                      \
    ::qz::Registrar<QZ_##NAME> registrar(*this);                                            \
    registrar.References();                                                                 \
    QZ_TYPE_ROWS(NAME, QZ_ROW_REGISTER)                                                     \
  }                                                                                         \
  void QZ_##NAME::SetDims() { ::qz::ContainerOps<QZ_##NAME, BASE>::SetDims(*this); }        \
  long QZ_##NAME::ExecuteAssignments(int a, int b) { return ExecuteAssignments0(a, b, 0); } \
  long QZ_##NAME::ExecuteAssignments0(int a, int b, long) {                                 \
    return ::qz::ContainerOps<QZ_##NAME, BASE>::ExecuteAssignments0(*this, a, b);           \
  }                                                                                         \
  int QZ_##NAME::SetUpEquations() {                                                         \
    return ::qz::ContainerOps<QZ_##NAME, BASE>::SetUpEquations(*this);                      \
  }                                                                                         \
  int QZ_##NAME::JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) {          \
    return ::qz::ContainerOps<QZ_##NAME, BASE>::JacPattern(*this, rows, cols, equations);   \
  }                                                                                         \
  int QZ_##NAME::Residuals(double*, int, int) { return 0; }                                 \
  int QZ_##NAME::Jacobian(double*, int, int) { return 0; }                                  \
  QZ_SCRIPT_DEFINE(NAME)
