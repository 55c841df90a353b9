// What a holder of references uses besides the templates themselves:
//
//   - the two orders of its reference members: global links in ascending
//     order of their names with upper-case letters taken as lower case
//     (CompareLinkNames), external references in ascending byte order
//     (CompareExternalNames);
//   - QZ_EXTERNALS, its run of external references as one member whose
//     order is checked at compile time and which registers them all;
//   - RegistrationOwner, the owner every member registers with;
//   - the refusal of an operation whose references are not all bound
//     (IsBound, AllBound, ReferenceGuard, kUnboundReference).
//
// The host binds every reference before the holder's first operation that
// reads it, and dereferences make no test (debug builds assert). A holder
// that must not trust that asks first:
//
//   void QZ_X::SetDims() {
//     if (m_guard.Dimensions(IRXNCFGMODEL, m_externals))
//       (*IRXNCFGMODEL).SetDim(QZ_IRXNCFGMODEL_SET1);   // its own binding
//     BASE::SetDims();
//   }
//   long QZ_X::ExecuteAssignments(int first, int second) {
//     const long base = BASE::ExecuteAssignments(first - 1, second);
//     if (!qz::AllBound(m_globals, m_externals)) return qz::kUnboundReference;
//     ...
//   }
//   int QZ_X::SetUpEquations() {            // returns what SetDims left
//     if (int refused = m_guard.Equations(m_externals)) return refused;
//     ...
//   }
//   int QZ_X::JacPattern(...) {
//     if (int refused = qz::ReferenceGuard::Check(m_externals)) return refused;
//     ...
//   }
//
// A refused operation registers and assigns nothing further.
#pragma once

#include <cstddef>

#include "references/external.h"
#include "references/for_each.h"
#include "zebexp/references.h"

namespace qz {

// The result of an operation refused because a reference it reads is not
// bound.
constexpr int kUnboundReference = -3;

// The owner a holder registers every member with: its container when it was
// built with one, else itself.
inline QZ_Container* RegistrationOwner(QZ_Container* container, QZ_Container* self) {
  return container != nullptr ? container : self;
}

// --- orders ------------------------------------------------------------------------

// Global links: character by character, an upper-case letter taken as its
// lower-case form, so digits and '_' come before every letter
// ("CIS_FLOW_SCALE" < "CISFLOW_SCALE"). Negative, 0 or positive.
constexpr int CompareLinkNames(const char* a, const char* b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  for (;; ++a, ++b) {
    const int x = static_cast<unsigned char>(fold(*a));
    const int y = static_cast<unsigned char>(fold(*b));
    if (x != y || x == 0) return x - y;
  }
}

// External references: byte order ("AB" < "A_B").
constexpr int CompareExternalNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = static_cast<unsigned char>(*a);
    const int y = static_cast<unsigned char>(*b);
    if (x != y || x == 0) return x - y;
  }
}

// Strictly ascending (so also free of duplicates) in either order.
template <std::size_t N>
constexpr bool InLinkOrder(const char* const (&names)[N]) {
  for (std::size_t i = 1; i < N; ++i)
    if (CompareLinkNames(names[i - 1], names[i]) >= 0) return false;
  return true;
}
template <std::size_t N>
constexpr bool InExternalOrder(const char* const (&names)[N]) {
  for (std::size_t i = 1; i < N; ++i)
    if (CompareExternalNames(names[i - 1], names[i]) >= 0) return false;
  return true;
}

// --- a holder's run of external references -------------------------------------------

// The operations over one QZ_EXTERNALS group, in member order.
template <class Group>
class ExternalGroup {
 public:
  // Registers every external: no description, direction 0, flag false.
  void Register(QZ_Container* owner) {
    Self().ForEach([owner](QZ_ExternalBase& reference, const char* name) {
      reference.AddProperty(owner, name, nullptr, 0, false);
    });
  }
  bool Bound() const {
    bool bound = true;
    Self().ForEach([&bound](const QZ_ExternalBase& reference, const char*) {
      bound = bound && reference.ExternalLink() != nullptr;
    });
    return bound;
  }

 private:
  Group& Self() { return static_cast<Group&>(*this); }
  const Group& Self() const { return static_cast<const Group&>(*this); }
};

}  // namespace qz

// QZ_EXTERNALS(member, (NAME, type), ...) declares the holder's external
// references as one member: a QZ_External<type> named NAME for each pair,
// constructed in the order given, which must be the byte order of the names
// (checked at compile time). member.Register(owner) registers them all;
// *member.NAME reads one.
//
//   QZ_EXTERNALS(m_externals, (P, QZ_PRESSURE), (T, QZ_TEMPERATURE),
//                (Z, QZ_ARRAY_S<QZ_MOLEFRACTION, QZ_MOLEFRACTION>));
#define QZ_EXTERNALS(MEMBER, ...)                                                              \
  struct MEMBER##_group : ::qz::ExternalGroup<MEMBER##_group> {                                \
    QZ_REF_FOR_EACH(QZ_EXTERNALS_MEMBER, __VA_ARGS__)                                          \
    static constexpr int kCount = QZ_REF_COUNT(__VA_ARGS__);                                   \
    static constexpr const char* kNames[] = {QZ_REF_FOR_EACH(QZ_EXTERNALS_NAME, __VA_ARGS__)}; \
    static_assert(::qz::InExternalOrder(kNames),                                               \
                  "external references stand in ascending byte order of their names");         \
    template <class Visitor>                                                                   \
    void ForEach(Visitor&& visit) {                                                            \
      QZ_REF_FOR_EACH(QZ_EXTERNALS_VISIT, __VA_ARGS__)                                         \
    }                                                                                          \
    template <class Visitor>                                                                   \
    void ForEach(Visitor&& visit) const {                                                      \
      QZ_REF_FOR_EACH(QZ_EXTERNALS_VISIT, __VA_ARGS__)                                         \
    }                                                                                          \
  } MEMBER
#define QZ_EXTERNALS_MEMBER(PAIR) QZ_EXTERNALS_MEMBER_I PAIR
#define QZ_EXTERNALS_MEMBER_I(NAME, ...) QZ_External<__VA_ARGS__> NAME;
#define QZ_EXTERNALS_NAME(PAIR) QZ_EXTERNALS_NAME_I PAIR
#define QZ_EXTERNALS_NAME_I(NAME, ...) #NAME,
#define QZ_EXTERNALS_VISIT(PAIR) QZ_EXTERNALS_VISIT_I PAIR
// The visitor's names are in mixed case, so no external name (upper case,
// an external named F among them) can hide them.
#define QZ_EXTERNALS_VISIT_I(NAME, ...) visit(NAME, #NAME);

namespace qz {

// --- bound or not --------------------------------------------------------------------

inline bool IsBound(const QZ_ExternalBase& reference) {
  return reference.ExternalLink() != nullptr;
}
inline bool IsBound(const QZ_GlobalBase& link) { return link.GlobalLink() != nullptr; }
inline bool IsBound(const QZ_GlobalStructureRefBase& reference) {
  return reference.Dereference() != nullptr;
}
inline bool IsBound(const QZ_VirtualBase& reference) { return reference.VirtualLink() != nullptr; }
template <class Group>
bool IsBound(const ExternalGroup<Group>& group) {
  return group.Bound();
}

// True when every reference given (single references and groups) is bound.
template <class... References>
bool AllBound(const References&... references) {
  return (IsBound(references) && ...);
}

// A holder's memory of a refused dimensioning: SetDims returns nothing, so
// the refusal waits for the next SetUpEquations.
class ReferenceGuard {
 public:
  // For SetDims. True: every reference is bound, go on with the binding
  // that reads them. False: skip that binding; the failure stays until a
  // later SetDims finds them bound.
  template <class... References>
  bool Dimensions(const References&... references) {
    m_dimensionsRefused = !AllBound(references...);
    return !m_dimensionsRefused;
  }
  bool DimensionsRefused() const { return m_dimensionsRefused; }

  // For SetUpEquations: kUnboundReference when SetDims was refused or a
  // reference given is unbound, else 0.
  template <class... References>
  int Equations(const References&... references) const {
    return m_dimensionsRefused ? kUnboundReference : Check(references...);
  }

  // For ExecuteAssignments and JacPattern: kUnboundReference when a
  // reference given is unbound, else 0.
  template <class... References>
  static int Check(const References&... references) {
    return AllBound(references...) ? 0 : kUnboundReference;
  }

 private:
  bool m_dimensionsRefused = false;
};

}  // namespace qz
