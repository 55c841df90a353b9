// The host's services around a procedure object's routine call: the routine
// library and entry (loaded by name through the routine loader and kept in
// one shared record per entry), the judgement of the routine's failure flag
// with the record of the object's calls, the derivatives taken over from the
// routine, and the default residual and derivative requests.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

// The host's record of one routine: its library, by name, and its entry.
// Shared by every procedure object that names the same entry of the same
// library (library names compared without regard to case), kept for the
// life of the process. What was found stays; what was not is looked for
// again at the next request.
struct DLLFunction {
  std::string library;  // as the first declaration named it
  std::string entry;
  zebexp::RoutineLibrary* loaded = nullptr;
  void* address = nullptr;
};

namespace {

using zebexp::CallLog;

std::string Lower(const char* text) {
  std::string out(text != nullptr ? text : "");
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

DLLFunction* RoutineRecord(const char* library, const char* entry) {
  // Leaked on purpose: procedure objects destroyed at exit may still point
  // to their records.
  static auto* records =
      new std::map<std::pair<std::string, std::string>, std::unique_ptr<DLLFunction>>;
  auto key = std::make_pair(Lower(library), std::string(entry != nullptr ? entry : ""));
  auto found = records->find(key);
  if (found != records->end()) return found->second.get();
  auto record = std::make_unique<DLLFunction>();
  record->library = library != nullptr ? library : "";
  record->entry = key.second;
  DLLFunction* result = record.get();
  records->emplace(std::move(key), std::move(record));
  return result;
}

std::string Name(const QZ_ProcedureType& p) {
  const char* library = p.DLLName();
  const char* entry = p.ProcedureName();
  return std::string(library != nullptr ? library : "-") + ":" + (entry != nullptr ? entry : "-");
}

// The last failure a procedure object's check found: its flag and why,
// where the routine library said more than the flag. A request whose later
// calls succeeded (a finite-difference pass) still knows why it failed.
// Kept beside the objects, by address: each failure rewrites its object's
// entry before any message reads it.
struct Failure {
  int flag = 0;
  std::string reason;
};
Failure& FailureOf(const QZ_ProcedureType& p) {
  static auto* failures = new std::map<const QZ_ProcedureType*, Failure>;  // leaked on purpose
  return (*failures)[&p];
}

}  // namespace

namespace zebexp::detail {
int FailedFlag(const QZ_ProcedureType& p) { return FailureOf(p).flag; }
const char* FailureReason(const QZ_ProcedureType& p) { return FailureOf(p).reason.c_str(); }
}  // namespace zebexp::detail

int QZ_ProcedureType::Jacobian(double*, int& position) {
  const std::int64_t rows = m_nOutputValues > 0 ? m_nOutputValues : 0;
  const std::int64_t length = (m_nSolverInputs > 0 ? m_nSolverInputs : 0) + std::int64_t{1};
  if (position >= 0 && position + rows * length <= INT32_MAX)
    position += static_cast<int>(rows * length);
  return kNotCallable;
}

int QZ_ProcedureType::Residuals(double*, int& residualPosition) {
  if (m_nOutputValues > 0) residualPosition += m_nOutputValues;
  return kNotCallable;
}

int QZ_ProcedureType::EnsureCompatibleDLLLoaded(int level) {
  if (QZ_COMPONENTLISTNAME* list = ComponentListName()) m_hostInteger = list->RoutineListId();
  if (m_pRoutine == nullptr) m_pRoutine = RoutineRecord(DLLName(), ProcedureName());
  DLLFunction& routine = *m_pRoutine;
  const bool levelKnown = level >= 0 && level < 32;
  if (routine.address != nullptr && levelKnown &&
      (zebexp::RoutineLibraryLevels(routine.loaded) & (1u << level)) != 0)
    return 0;

  int status = 0;
  std::string why;
  if (routine.loaded == nullptr)
    routine.loaded = zebexp::LoadRoutineLibrary(routine.library.c_str());
  if (routine.loaded == nullptr) {
    status = kNoLibrary;
    why = zebexp::LastRoutineError();
  } else if (!levelKnown || (zebexp::RoutineLibraryLevels(routine.loaded) & (1u << level)) == 0) {
    status = kIncompatible;
    why = "routine library '" + routine.library + "' does not serve level " + std::to_string(level);
  } else {
    routine.address = zebexp::RoutineAddress(routine.loaded, routine.entry.c_str());
    if (routine.address == nullptr) {
      status = kNoEntry;
      why = zebexp::LastRoutineError();
    }
  }
  if (status < 0) {
    m_bLastCallFailed = true;
    if (CallLog::Get().Enabled())
      CallLog::Get().Record("RoutineNotReady", this, nullptr,
                            Name(*this) + " status=" + std::to_string(status) + " " + why);
  }
  return status;
}

zebexp::Routine14 QZ_ProcedureType::GetProcedureAddress(DLLFunction* routine) {
  if (routine == nullptr || routine->address == nullptr) {
    m_bLastCallFailed = true;
    return nullptr;
  }
  return reinterpret_cast<zebexp::Routine14>(routine->address);
}

zebexp::Routine16 QZ_ProcedureType::GetProcedure13Address(DLLFunction* routine) {
  if (routine == nullptr || routine->address == nullptr) {
    m_bLastCallFailed = true;
    return nullptr;
  }
  return reinterpret_cast<zebexp::Routine16>(routine->address);
}

int QZ_ProcedureType::CheckIFailAndOutputs(int failureFlag, CallType type, bool report) {
  m_lastCall = type;
  m_lastFailureFlag = failureFlag;
  m_bLastCallFailed = failureFlag != 0;
  if (!m_bLastCallFailed) return 0;
  Failure& failure = FailureOf(*this);
  failure.flag = failureFlag;
  failure.reason.clear();
  using Reason = const char* (*)();
  if (auto why = reinterpret_cast<Reason>(LibraryEntry(zebexp::kFailureReasonEntry)))
    if (const char* text = why()) failure.reason = text;
  if (report && CallLog::Get().Enabled())
    CallLog::Get().Record("RoutineFailed", this, nullptr,
                          Name(*this) + " flag=" + std::to_string(failureFlag) +
                              " type=" + std::to_string(static_cast<int>(type)));
  return kRoutineFailed;
}

void* QZ_ProcedureType::LibraryEntry(const char* entry) const {
  if (m_pRoutine == nullptr || m_pRoutine->loaded == nullptr) return nullptr;
  return zebexp::RoutineAddress(m_pRoutine->loaded, entry);
}

QZ_IncrementalUpdate* QZ_ProcedureType::UpdateController() const {
  return zebexp::CurrentUpdateController();
}
