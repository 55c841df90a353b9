// The fixture of the kit's tests: the base fixture's balance check and the
// shared readers of what the host saw (common/host_view.h), and a lone
// instance bound as a holder would let it bind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "frame/container_ops.h"
#include "zebexp/simulation.h"

namespace kit_test {

class KitTest : public qztest::HostBalancedTest {};

using qztest::Assigned;
using qztest::Calls;
using qztest::Mark;

// Objects that stand in for the members a holder offers, owned by the test.
using Provided = std::vector<std::unique_ptr<QZ_Type>>;

// A sub-model the instance holds by value (EQUILCALC, the equilibrium
// constant of the equilibrium-based rate model; IDRVFORCE, the point
// model's concentration copier) finds its references by name among the
// instance's, which are unbound while the instance is alone: once the
// instance's are given, the sub-model's are linked to the same objects, as
// the host links them inside a holder. Returns how many.
template <class T, class = void>
struct EmbedsEquilibrium : std::false_type {};
template <class T>
struct EmbedsEquilibrium<T, std::void_t<decltype((*std::declval<T&>().EQUILCALC).m_externals)>>
    : std::true_type {};
template <class T, class = void>
struct EmbedsConcentrations : std::false_type {};
template <class T>
struct EmbedsConcentrations<T, std::void_t<decltype(std::declval<T&>().IDRVFORCE.m_externals)>>
    : std::true_type {};
template <class T, class Inner>
int LinkByName(T& object, Inner& inner) {
  int linked = 0;
  inner.m_externals.ForEach([&](auto& reference, const char* name) {
    object.m_externals.ForEach([&](auto& outer, const char* own) {
      if (std::strcmp(name, own) != 0) return;
      reference.Link(outer.ExternalLink());
      ++linked;
    });
  });
  return linked;
}
template <class T>
int LinkEmbedded(T& object) {
  int linked = 0;
  if constexpr (EmbedsEquilibrium<T>::value) linked += LinkByName(object, *object.EQUILCALC);
  if constexpr (EmbedsConcentrations<T>::value) linked += LinkByName(object, object.IDRVFORCE);
  (void)object;
  return linked;
}

// Binds a lone instance of T as the host binds it inside a holder: the
// simulation binds what it can, and the instance's own external references
// (which only an enclosing model offers) are linked to objects of their
// declared types, kept in `provided`. Bind must have left exactly these
// unbound, with those of a sub-model held by value (LinkEmbedded), and no
// other (a structure reference whose name matches nothing gets a dummy).
template <class T>
void BindAlone(zebexp::Simulation& simulation, T& object, Provided& provided) {
  const int unbound = simulation.Bind(object);
  int given = 0;
  if constexpr (qz::detail::OwnsExternals<T>::value) {
    object.m_externals.ForEach([&](auto& reference, const char*) {
      using Declared = std::remove_reference_t<decltype(*reference)>;
      provided.push_back(std::make_unique<Declared>());
      reference.Link(provided.back().get());
      ++given;
    });
  }
  EXPECT_EQ(unbound, given + LinkEmbedded(object));
}

// The types whose equations read an element of their holder's
// configuration-model array (IRXNCFGMODEL(ICFG)): alone, the array given
// them has no element, and they refuse their set-up and pattern while their
// assignments run.
inline bool RefusesEquationsAlone(const char* type) {
  return std::strcmp(type, "VEXRXNMODEL") == 0;
}

// The types that read an element of a structure their references reach
// (a reaction's parameters in the configuration IRXNCFG names): alone, with
// the host's dummy structure, there is no such element, and they refuse
// their assignments, set-up and pattern (their own suites drive them with
// a configuration).
inline bool RefusesAlone(const char* type) {
  for (const char* name : {"POWERLAWRXNRATE", "LHHWRXNRATE", "GLHHWRXNRATE", "GLHHWCLSDIST",
                           "EQUILRXNRATE", "CUSTOMRXNRATE"})
    if (std::strcmp(type, name) == 0) return true;
  return false;
}

}  // namespace kit_test
