// The global-parameter links of a holder, as one member built from the
// holder's row of global_links.def: qz::links::HOLDER holds a
// QZ_Global<TYPE> named NAME for each of the holder's links, in their order.
// A type written with the kit (frame/container_kit.h) declares it with a
// LINKS row, which the kit registers before every other member (so the
// links are constructed first and destroyed last), and gives the globals
// their defaults in its GLOBAL_DEFAULTS hook, each under its link's name:
//
//   #define QZ_BODY_MATERIALPORT(ROW)
//     ROW(LINKS, MATERIALPORT)                    // the member m_globals
//     ROW(MEMBER, AV, QZ_FRACTION, 0, nullptr)
//     ROW(GLOBAL_DEFAULTS)
//     ...
//
//   void QZ_MATERIALPORT::GlobalDefaults(qz::AssignmentRun& run) {
//     QZ_LINK_DEFAULTS(run, m_globals,            // frame/assignments.h
//                      (T_MAX, 9726.85),
//                      (T_MIN, -253.15));
//   }
//
// QZ_LINK_DEFAULTS checks at compile time that the defaults name the links,
// one each, in their order (names compared without regard to case), and
// numbers them from 1. The type reads a global through its link:
// *m_globals.T_MAX.
#pragma once

#include <cstddef>
#include <type_traits>

#include "references/for_each.h"
#include "references/global.h"
#include "references/global_parameters.h"
#include "references/reference_kit.h"
#include "zebexp/values.h"

namespace qz {

// One link's default value, in the forms the holders give: a real, an
// integer, a logical, a text or a set; Specified adds the specification of a
// variable, which takes the next assignment number.
struct LinkDefault {
  LinkDefault(double v) : value(v) {}          // NOLINT: implicit on purpose
  LinkDefault(int v) : value(v) {}             // NOLINT
  LinkDefault(bool v) : value(v) {}            // NOLINT
  LinkDefault(const char* v) : value(v) {}     // NOLINT
  LinkDefault(const YWValue& v) : value(v) {}  // NOLINT
  YWValue value;
  bool specified = false;
  QZ_SpecType spec = QZ_SPEC_FREE;
};

inline LinkDefault Specified(LinkDefault value, QZ_SpecType spec) {
  value.specified = true;
  value.spec = spec;
  return value;
}

// A default with the name of the link it is for: {"T_MAX", 9726.85}.
struct NamedLinkDefault {
  const char* link;
  LinkDefault value;
};

// The result of assigning defaults that do not name the holder's links in
// their order: refused, nothing assigned.
constexpr int kLinkDefaultsMismatch = -4;

// Whether `given` names the links `names`, one each and in their order,
// without regard to case (a null name matches nothing).
constexpr bool SameLinkName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && CompareLinkNames(a, b) == 0;
}
template <std::size_t N, std::size_t M>
constexpr bool NamesTheLinks(const char* const (&names)[N], const char* const (&given)[M]) {
  if (N != M) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (!SameLinkName(names[i], given[i])) return false;
  return true;
}

// The operations over one holder's links, in their order.
template <class Group>
class GlobalLinkGroup {
 public:
  // Registers every link under its global parameter's name and
  // description, direction 0, flag false.
  void Register(QZ_Container* owner) {
    Self().ForEach([owner](QZ_GlobalBase& link, const char* name, const char* description) {
      link.AddProperty(owner, name, description, 0, false);
    });
  }

  bool Bound() const {
    bool bound = true;
    Self().ForEach([&bound](const QZ_GlobalBase& link, const char*, const char*) {
      bound = bound && link.GlobalLink() != nullptr;
    });
    return bound;
  }

  // Gives every link's global its default value, one per link in the order
  // of the links, each under the link's name, as the assignments numbered
  // from 1: each value takes the next number, and a Specified value then its
  // specification, assigned to the global's SPEC, the one after (the polymer
  // stream: GLOBALMAX_SITES 22 and 23, the rest 24 to 48); a global that is
  // no variable has no specification to take it. The values are QZ_Value(value, second, first,
  // number). Returns the next free number; kUnboundReference when a link is
  // not bound, kLinkDefaultsMismatch when a default names another link than
  // the one in its place (nothing assigned either way).
  template <std::size_t N>
  int AssignDefaults(int first, int second, const NamedLinkDefault (&defaults)[N]) {
    static_assert(N == Group::kCount, "one default per link, in the order of the links");
    for (std::size_t i = 0; i < N; ++i)
      if (!SameLinkName(Group::kNames[i], defaults[i].link)) return kLinkDefaultsMismatch;
    if (!Bound()) return kUnboundReference;
    int number = 1;
    std::size_t i = 0;
    Self().ForEach([&](auto& link, const char*, const char*) {
      const LinkDefault& item = defaults[i++].value;
      {
        QZ_Value value(item.value, second, first, number++);
        (*link).Assign(&value);
      }
      if (item.specified) {
        QZ_Value spec(item.spec, second, first, number++);
        if constexpr (std::is_base_of_v<QZ_Variable, std::remove_reference_t<decltype(*link)>>)
          (*link).SPEC().Assign(&spec);
      }
    });
    return number;
  }

 private:
  Group& Self() { return static_cast<Group&>(*this); }
  const Group& Self() const { return static_cast<const Group&>(*this); }
};

template <class Group>
bool IsBound(const GlobalLinkGroup<Group>& group) {
  return group.Bound();
}

struct GlobalLinkListRow {
  const char* holder;
  const char* const* names;
  int count;
};

namespace links {
#define QZ_GLOBAL_LINK_MEMBER(NAME) QZ_Global<::qz::globals::NAME::Type> NAME;
#define QZ_GLOBAL_LINK_NAME(NAME) ::qz::globals::NAME::kName,
#define QZ_GLOBAL_LINK_VISIT(NAME) \
  f(NAME, ::qz::globals::NAME::kName, ::qz::globals::NAME::kDescription);
#define QZ_GLOBAL_LINKS(HOLDER, ...)                                                             \
  struct HOLDER : ::qz::GlobalLinkGroup<HOLDER> {                                                \
    QZ_REF_FOR_EACH(QZ_GLOBAL_LINK_MEMBER, __VA_ARGS__)                                          \
    static constexpr int kCount = QZ_REF_COUNT(__VA_ARGS__);                                     \
    static constexpr const char* kNames[] = {QZ_REF_FOR_EACH(QZ_GLOBAL_LINK_NAME, __VA_ARGS__)}; \
    template <class F>                                                                           \
    void ForEach(F&& f) {                                                                        \
      QZ_REF_FOR_EACH(QZ_GLOBAL_LINK_VISIT, __VA_ARGS__)                                         \
    }                                                                                            \
    template <class F>                                                                           \
    void ForEach(F&& f) const {                                                                  \
      QZ_REF_FOR_EACH(QZ_GLOBAL_LINK_VISIT, __VA_ARGS__)                                         \
    }                                                                                            \
  };
#include "references/global_links.def"
#undef QZ_GLOBAL_LINK_MEMBER
#undef QZ_GLOBAL_LINK_NAME
#undef QZ_GLOBAL_LINK_VISIT
}  // namespace links

// Every holder's list, in the order of the table.
inline constexpr GlobalLinkListRow kGlobalLinkLists[] = {
#define QZ_GLOBAL_LINKS(HOLDER, ...) {#HOLDER, links::HOLDER::kNames, links::HOLDER::kCount},
#include "references/global_links.def"
};

constexpr int kGlobalLinkHolders = 41;
constexpr int kGlobalLinks = 309;

}  // namespace qz
