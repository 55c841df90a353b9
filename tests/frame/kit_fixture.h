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

// Binds a lone instance of T as the host binds it inside a holder: the
// simulation binds what it can, and the instance's own external references
// (which only an enclosing model offers) are linked to objects of their
// declared types, kept in `provided`. Bind must have left exactly these
// unbound (a structure reference whose name matches nothing gets a dummy).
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
  EXPECT_EQ(unbound, given);
}

// The types that read an element of a structure their references reach
// (a reaction's parameters in the configuration IRXNCFG names): alone, with
// the host's dummy structure, there is no such element, and they refuse
// their assignments, set-up and pattern (their own suites drive them with
// a configuration).
inline bool RefusesAlone(const char* type) {
  for (const char* name : {"POWERLAWRXNRATE", "GLHHWRXNRATE", "GLHHWCLSDIST"})
    if (std::strcmp(type, name) == 0) return true;
  return false;
}

}  // namespace kit_test
