#include "zebexp/log.h"

namespace zebexp {

CallLog& CallLog::Get() {
  static CallLog* log = new CallLog;  // lives to the end: objects log while being destroyed at exit
  return *log;
}

void CallLog::Record(std::string_view op, const void* self, const void* other, std::string text) {
  if (!enabled_) return;
  calls_.push_back(HostCall{std::string(op), self, other, std::move(text)});
}

std::size_t CallLog::Count(std::string_view op) const {
  std::size_t n = 0;
  for (const HostCall& c : calls_) n += c.op == op ? 1 : 0;
  return n;
}

}  // namespace zebexp
