// The polymer stream's "Reconcile" script (frame/script.h): the stream's
// body carries it with ROW(SCRIPT, qz::kPolymerReconcileScript).
#pragma once

#include "frame/script.h"

namespace qz {

// "Reconcile": 20 lines, 656 characters.
extern const ScriptTable kPolymerReconcileScript;

}  // namespace qz
