// The "Initialize" scripts of the controller, logic and signal blocks
// (frame/script.h): each block's body carries its own with
// ROW(SCRIPT, qz::kOnOffControlScript) and the like. The host runs them
// before a run to copy the values of the variables connected to a block
// into the block's own.
#pragma once

#include "frame/script.h"

namespace qz {

extern const ScriptTable kOnOffControlScript;    // 43 lines, 1287 characters
extern const ScriptTable kLogicGateScript;       // 21 lines, 585 characters
extern const ScriptTable kLogicCompareScript;    // 14 lines, 485 characters
extern const ScriptTable kSignalSelectorScript;  // 15 lines, 321 characters
extern const ScriptTable kSignalSensorScript;    // 18 lines, 471 characters

}  // namespace qz
