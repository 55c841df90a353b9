// The library's 93 container types as a table for tests: the one table the
// command-line host reads too (qzhost/type_table.h).
#pragma once

#include "qzhost/type_table.h"

namespace qztest {

using qztypes::FindType;
using qztypes::kTypeRows;
using qztypes::TypeRow;

}  // namespace qztest
