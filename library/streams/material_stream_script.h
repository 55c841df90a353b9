// The material stream's "Reconcile" script (frame/script.h): the stream's
// body carries it with ROW(SCRIPT, qz::kReconcileScript).
#pragma once

#include "frame/script.h"

namespace qz {

// "Reconcile": 24 lines, 763 characters.
extern const ScriptTable kReconcileScript;

}  // namespace qz
