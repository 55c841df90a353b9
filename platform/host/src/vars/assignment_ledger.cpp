// The assignment log and the ledger of library assignments that stand on an
// object, in the order they take precedence.

#include "vars/assignment_ledger.h"

#include <algorithm>
#include <vector>

#include "zebexp/assignment_log.h"
#include "zebexp/vars.h"

namespace zebexp {

// --- the assignment log ----------------------------------------------------------------

namespace {
AssignmentLog* g_log = nullptr;  // made on first use; outlives every object
}

AssignmentLog& AssignmentLog::Get() {
  if (g_log == nullptr) g_log = new AssignmentLog;
  return *g_log;
}

// All or nothing: the record's room is made before its holder's index names
// it, and the index entry is taken back when the record cannot go in.
void AssignmentLog::Record(AssignmentRecord record) {
  if (!m_enabled) return;
  if (m_records.size() == m_records.capacity())
    m_records.reserve(std::max<std::size_t>(16, 2 * m_records.size()));
  if (record.holder != nullptr) {
    record.name = record.holder->Name();
    std::vector<std::size_t>& mine = m_byHolder[record.holder];
    try {
      mine.push_back(m_records.size());
    } catch (...) {
      if (mine.empty()) m_byHolder.erase(record.holder);
      throw;
    }
  }
  m_records.push_back(std::move(record));  // within the room made above: cannot throw
}

void AssignmentLog::ForgetHolder(const QZ_VarParam* holder) noexcept {
  if (g_log != nullptr) g_log->Forget(holder);
}

void AssignmentLog::Forget(const QZ_VarParam* holder) noexcept {
  if (m_byHolder.empty()) return;
  const auto found = m_byHolder.find(holder);
  if (found == m_byHolder.end()) return;
  for (std::size_t i : found->second) {
    m_records[i].holder = nullptr;
    m_records[i].target = nullptr;
  }
  m_byHolder.erase(found);
}

long RunAssignments(QZ_ModelType& object, int a, int b) {
  AssignmentSources& sources = AssignmentSources::Get();
  const std::uint32_t made = sources.NextOrder();
  sources.active.push_back(AssignmentSources::Active{&object, made, {}});
  sources.runner = &object;
  // The run ends: the object's run that holds it, if any, counts what this
  // one made as not its own. Its number is read back from its record: the
  // orders may have been numbered again meanwhile.
  const auto end = [&sources]() {
    AssignmentSources::Active run = std::move(sources.active.back());
    sources.active.pop_back();
    sources.runner = sources.active.empty() ? nullptr : sources.active.back().runner;
    for (auto at = sources.active.rbegin(); at != sources.active.rend(); ++at) {
      if (at->runner == run.runner) {
        at->inner.emplace_back(run.made, sources.order);
        break;
      }
    }
    return run;
  };
  long result = 0;
  try {
    result = object.ExecuteAssignments(a, b);
  } catch (...) {
    end();
    throw;  // an unfinished run withdraws nothing
  }
  const AssignmentSources::Active run = end();
  sources.EndRun(&object, run.made, run.inner);
  return result;
}

void SetAssignmentOrderLimit(std::uint32_t limit) {
  AssignmentSources::Get().orderLimit = std::max<std::uint32_t>(limit, 1);
}

std::vector<StandingAssignment> StandingAssignments(const QZ_VarParam& holder, Attribute which) {
  std::vector<StandingAssignment> standing;
  const AssignmentSources& sources = AssignmentSources::Get();
  const std::uint32_t id = sources.HolderOf(&holder);
  if (id == AssignmentSources::kNone) return standing;
  const AssignmentSources::Source* list = sources.SourcesOf(sources.held[id]);
  const std::size_t n = sources.CountOf(sources.held[id]);
  std::vector<const AssignmentSources::Source*> found;
  for (std::size_t i = 0; i < n; ++i)
    if (sources.KindOf(list[i]).which == which) found.push_back(&list[i]);
  std::sort(found.begin(), found.end(), [&sources](const auto* x, const auto* y) {
    const int ax = sources.KindOf(*x).a;
    const int ay = sources.KindOf(*y).a;
    return ax != ay ? ax > ay : x->order > y->order;
  });
  for (const AssignmentSources::Source* s : found) {
    const AssignmentSources::KindKey& kind = sources.KindOf(*s);
    standing.push_back(
        StandingAssignment{sources.runners[s->runner].object, kind.a, kind.k, kind.value});
  }
  return standing;
}

}  // namespace zebexp
