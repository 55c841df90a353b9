// Messages a model gives the host about itself: why it refused an operation,
// in words for the user. The host keeps each in its call log as a record
// "Message" on the model, with the text.
#pragma once

#include "zebexp/api.h"

class QZ_Type;

// `text` is copied; null reads as "".
ZEBEXP_API void QZ_ReportMessage(const QZ_Type* source, const char* text);
