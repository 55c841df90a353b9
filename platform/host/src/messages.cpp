// Messages of models (zebexp/messages.h).
#include "zebexp/messages.h"

#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/routines.h"

namespace {
// The count of messages and the last one's text.
std::size_t g_messages = 0;
// Built on the first call, so a message reported while another source's statics are being
// initialised still finds a constructed string.
std::string& LastMessage() {
  static std::string text;
  return text;
}
}  // namespace

void QZ_ReportMessage(const QZ_Type* source, const char* text) {
  // A null text counts as an empty message: the count still goes up and the last text becomes
  // empty.
  const std::string said(text != nullptr ? text : "");
  ++g_messages;
  LastMessage() = said;
  // The count and the last text are kept even when the log is disabled, since Record then returns
  // without storing anything.
  zebexp::CallLog::Get().Record("Message", source, nullptr, said);
}

namespace zebexp {

std::size_t MessageCount() { return g_messages; }

// `count` is an earlier MessageCount(). With 3 then and 5 now, the fifth text comes back and the
// fourth is lost. An empty result can also mean that the last message was itself empty.
std::string MessageSince(std::size_t count) {
  return g_messages > count ? LastMessage() : std::string();
}

namespace detail {
// The last failure of the object's checks (procedure_calls.cpp).
int FailedFlag(const QZ_ProcedureType& p);
const char* FailureReason(const QZ_ProcedureType& p);
}  // namespace detail

std::string RoutineFlagText(int flag) {
  const char* words = nullptr;
  switch (flag) {
    case 0:
      words = "success";
      break;
    case 1:
      words = "the stand-in does not compute this routine";
      break;
    case 2:
      words = "malformed call";
      break;
    case 3:
      words =
          "component list: none, a component without data, or an array whose length "
          "differs from the list's";
      break;
    case 4:
      words = "input out of range";
      break;
    case 5:
      words = "no solution in the searched range";
      break;
    case 6:
      words = "derivatives asked of a routine that does not give them";
      break;
    default:
      words = "an undocumented failure";
      break;
  }
  return std::string(words) + " (flag " + std::to_string(flag) + ")";
}

std::string ProcedureFailureText(const QZ_ProcedureType& procedure, int status) {
  std::string why;
  switch (status) {
    case QZ_ProcedureType::kNoLibrary:
    case QZ_ProcedureType::kNoEntry:
      why = LastRoutineError();
      break;
    case QZ_ProcedureType::kIncompatible:
      why = "the library does not serve its level";
      break;
    case QZ_ProcedureType::kRoutineFailed: {
      // The flag of the call that failed: a finite-difference pass calls
      // again after a moved point's call failed, and those calls succeed.
      const int flag = detail::FailedFlag(procedure);
      // The reason kept by the object's checks goes before the general words for the flag; null or
      // empty falls back to RoutineFlagText.
      const char* reason = detail::FailureReason(procedure);
      why = reason != nullptr && reason[0] != '\0'
                ? std::string(reason) + " (flag " + std::to_string(flag) + ")"
                : RoutineFlagText(flag);
      // With a failed flag of 4, no reason kept and a last flag of 0, this gives "input out of
      // range (flag 4) at a point a finite difference moved to".
      if (procedure.LastFailureFlag() == 0) why += " at a point a finite difference moved to";
      break;
    }
    case QZ_ProcedureType::kNotCallable:
      why = "the call cannot be made";
      break;
    default:
      why = "status " + std::to_string(status);
      break;
  }
  // Reached when LastRoutineError() had no text; the other cases always set some.
  if (why.empty()) why = "status " + std::to_string(status);
  return why + "; routine " + procedure.DLLName() + " " + procedure.ProcedureName();
}

}  // namespace zebexp
