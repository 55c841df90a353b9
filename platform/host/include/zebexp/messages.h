// Messages a model gives the host about itself: why it refused an operation,
// in words for the user. The host keeps each in its call log as a record
// "Message" on the model, with the text.
#pragma once

#include <cstddef>
#include <string>

#include "zebexp/api.h"

class QZ_Type;
class QZ_ProcedureType;

// `text` is copied; null reads as "".
ZEBEXP_API void QZ_ReportMessage(const QZ_Type* source, const char* text);

namespace zebexp {

// The messages reported so far, counted whether or not the call log
// records them; and the text of the last one reported after the first
// `count`, empty when none was. A refusal reads them to say what the model
// said while it refused.
ZEBEXP_API std::size_t MessageCount();
ZEBEXP_API std::string MessageSince(std::size_t count);

// A routine's failure flag in words, as the routine libraries document it
// (platform/routines/README.md): "input out of range (flag 4)".
ZEBEXP_API std::string RoutineFlagText(int flag);
// Why a call of `procedure` gave `status` (one of QZ_ProcedureType's
// statuses), the routine second: "component list ... (flag 3); routine
// wql YW55IF_gpi0wx", "routine library 'wql' not found in /x; routine wql
// YW55IF_gpi0wx". Read at once after the call: a library that cannot be
// loaded or lacks the entry gives the loader's reason.
ZEBEXP_API std::string ProcedureFailureText(const QZ_ProcedureType& procedure, int status);

}  // namespace zebexp
