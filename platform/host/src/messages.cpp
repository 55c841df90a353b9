// Messages of models (zebexp/messages.h).
#include "zebexp/messages.h"

#include "zebexp/log.h"

void QZ_ReportMessage(const QZ_Type* source, const char* text) {
  zebexp::CallLog::Get().Record("Message", source, nullptr,
                                std::string(text != nullptr ? text : ""));
}
