// The fixture of the kit's tests: the base fixture's balance check and the
// shared readers of what the host saw (common/host_view.h).
#pragma once

#include "common/host_balance.h"
#include "common/host_view.h"

namespace kit_test {

class KitTest : public qztest::HostBalancedTest {};

using qztest::Assigned;
using qztest::Calls;
using qztest::Mark;

}  // namespace kit_test
