// The global-parameter links of a holder, as one member built from the
// holder's row of global_links.def: qz::links::HOLDER holds a
// QZ_Global<TYPE> named NAME for each of the holder's links, in their order.
// A holder declares it as its first member after its base, so the links are
// constructed first and destroyed last, and uses it in three places:
//
//   qz::links::PROPS_FLASH2 m_globals;           // the member
//
//   void QZ_PROPS_FLASH2::Construct() {          // right after the base's
//     QZ_GENERICMODEL::Construct();
//     m_globals.Register(qz::RegistrationOwner(m_container, this));
//     ...
//   }
//
//   long QZ_PROPS_FLASH2::ExecuteAssignments0(int first, int second, int) {
//     const long base = QZ_GENERICMODEL::ExecuteAssignments(first - 1, second);
//     int k = m_globals.AssignDefaults(first, second,
//                                      {"Smooth", 1e-06, "Off", "Local", ...});
//     ...                                          // k: the next number
//   }
//
// and reads a global through its link: *m_globals.T_MAX.
#pragma once

#include <cstddef>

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
  // of the links, as the assignments numbered from 1: each value takes the
  // next number, and a Specified value then its specification the one after
  // (the polymer stream: GLOBALMAX_SITES 22 and 23, the rest 24 to 48). The
  // values are QZ_Value(value, second, first, number). Returns the next
  // free number, or kUnboundReference (nothing assigned) when a link is not
  // bound.
  template <std::size_t N>
  int AssignDefaults(int first, int second, const LinkDefault (&defaults)[N]) {
    static_assert(N == Group::kCount, "one default per link, in the order of the links");
    if (!Bound()) return kUnboundReference;
    int number = 1;
    std::size_t i = 0;
    Self().ForEach([&](auto& link, const char*, const char*) {
      const LinkDefault& item = defaults[i++];
      {
        QZ_Value value(item.value, second, first, number++);
        (*link).Assign(&value);
      }
      if (item.specified) {
        QZ_Value spec(item.spec, second, first, number++);
        (*link).Assign(&spec);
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
