/*
 * Host logs, registered members and equations become lines of text that tests can compare. Mark
 * gives a position in the call log, and Calls, Logged and ScriptCalls read from there on, so it is
 * taken before the action under test and is stale once the log is cleared. Drive takes a model
 * through binding and dimensioning to one assignment run, whose records Assigned then prints.
 */
#include "common/host_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

namespace qztest {

std::size_t Mark() { return zebexp::CallLog::Get().Calls().size(); }

Lines Calls(std::size_t from, const std::set<std::string>& ops, const QZ_Container& top) {
  const zebexp::Names names(&top, zebexp::Names::Unnamed::ByAddress);
  Lines out;
  const auto& calls = zebexp::CallLog::Get().Calls();
  for (std::size_t i = from; i < calls.size(); ++i) {
    const zebexp::HostCall& c = calls[i];
    if (ops.count(c.op) == 0) continue;
    // An address changes from run to run and would spoil a comparison.
    std::string text = c.op == "ResetExpressions" ? "" : c.text;  // the model's address
    const bool variableOperand = c.op == "AddNonZero" || c.op == "AddTerm";
    // Only the leading "variable=..." word is replaced by the operand's path; the rest, from its
    // blank on, is kept. "variable=X a=2" becomes the path followed by " a=2".
    if (variableOperand && c.text.rfind("variable=", 0) == 0) {
      const std::size_t space = c.text.find(' ');
      text = names.Of(static_cast<const QZ_VarParam*>(c.other)) +
             (space == std::string::npos ? "" : c.text.substr(space));
    } else if (c.op == "AddNonZero" && c.other != nullptr) {
      // Without that prefix the name replaces the whole text; an AddTerm without it keeps its
      // text.
      text = names.Of(static_cast<const QZ_VarParam*>(c.other));
    }
    out.push_back(text.empty() ? c.op : c.op + " " + text);
  }
  return out;
}

bool Logged(std::size_t from, const QZ_Container& top, const std::string& text) {
  for (const std::string& m : Calls(from, {"Message"}, top))
    if (m.find(text) != std::string::npos) return true;
  return false;
}

Lines Assigned(const QZ_Container& top) {
  const zebexp::Names names(&top, zebexp::Names::Unnamed::ByAddress);
  Lines out;
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
    // Holder W with attribute SPEC and pass 0 reads "W.SPEC pass 0"; a negative pass is left out.
    std::string target = r.holder != nullptr ? names.Of(r.holder) : "(removed)";
    if (!r.attribute.empty()) target += "." + r.attribute;
    if (r.pass >= 0) target += " pass " + std::to_string(r.pass);
    out.push_back(std::to_string(r.k) + " " + target + " := " + zebexp::ValueText(r.value) +
                  (r.applied ? "" : " (user's value stands)"));
  }
  return out;
}

Lines Members(const QZ_Container& c, int from) {
  Lines out;
  for (int i = from; i < c.PropertyCount(); ++i) {
    const QZ_Type* m = c.Property(i);
    std::string text = std::string(m->Name()) + " dir " + std::to_string(m->Direction());
    // An unquoted null keeps a missing description apart from an empty one, which prints as "".
    text += m->Description() != nullptr ? " \"" + std::string(m->Description()) + "\"" : " null";
    if (dynamic_cast<const QZ_PortType*>(m) != nullptr)
      text += " kind " + std::to_string(m->HostPortType());
    out.push_back(text);
  }
  return out;
}

Lines Equations(QZ_ModelType& model) {
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 0);
  Lines out = zebexp::RenderModel(model);
  // Problems join the same list, so a comparison of the full text also fails when the views
  // differ.
  for (const std::string& problem : report.problems) out.push_back("views differ: " + problem);
  return out;
}

long Drive(zebexp::Simulation& simulation, QZ_ModelType& model) {
  // A failed expectation is recorded and the run goes on.
  EXPECT_EQ(simulation.Bind(model), 0) << "references left unbound";
  for (int i = 0; i < model.PropertyCount(); ++i)
    if (auto* port = dynamic_cast<QZ_PortType*>(model.Property(i))) port->SetDims();
  model.SetDims();
  // Cleared last, so that records made while binding and dimensioning do not show up in Assigned.
  zebexp::AssignmentLog::Get().Clear();
  return model.ExecuteAssignments(1, 0);
}

std::vector<ScriptCall> ScriptCalls(std::size_t from) {
  std::vector<ScriptCall> calls;
  const auto& log = zebexp::CallLog::Get().Calls();
  for (std::size_t i = from; i < log.size(); ++i)
    if (log[i].op == "QZ_Script" || log[i].op == "~QZ_Script")
      calls.push_back({log[i].op + " " + log[i].text, log[i].self});
  return calls;
}

void SetComponents(QZ_COMPONENTLISTNAME& list, std::initializer_list<const char*> names) {
  const std::vector<const char*> v(names);
  list.SetComponents(v.data(), static_cast<int>(v.size()));
}

QZ_COMPONENTLISTNAME* FakeComponentList() {
  // Each call returns the same non-null address, so results compare equal. No component list lives
  // there, and reading through the pointer would be undefined.
  static int standIn = 0;
  return reinterpret_cast<QZ_COMPONENTLISTNAME*>(&standIn);
}

// A step of 0 would keep n at 1, so it must be at least 1.
int PatternRunsUnderEachAllocationFailure(QZ_ModelType& model, std::uint64_t step) {
  int failures = 0;
  for (std::uint64_t n = 1;; n += step) {
    const std::uint64_t before = zebexp::AllocationRequests();
    zebexp::FailAllocationAt(n);
    int* rows = nullptr;
    int* cols = nullptr;
    bool failed = false;
    try {
      model.JacPattern(rows, cols, nullptr);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // Disarmed before the checks, so that they cannot run into the planned failure themselves.
    zebexp::FailAllocationAt(0);
    const zebexp::EquationRecord record(model);
    for (int i = 0; i < record.ProcedureCallCount(); ++i)
      EXPECT_NE(record.ProcedureCall(i), nullptr) << "call " << i << " at failure " << n;
    for (int i = 0; i < record.EquationCount(); ++i) {
      const auto* e = dynamic_cast<const QZ_ProcedureEquationType*>(record.Equation(i));
      // Equations of other types give null in the cast and are passed over.
      if (e != nullptr) {
        EXPECT_NE(e->Procedure(), nullptr);
      }
    }
    // Fewer than n requests means the failure was never reached, so the run completed. If each
    // pass makes 5 requests, n = 1 to 5 can fail and n = 6 ends the loop, because 5 < 6. With a
    // step of 2, the values tried are 1, 3, 5 and 7.
    if (zebexp::AllocationRequests() - before < n) {
      EXPECT_FALSE(failed);
      return failures;
    }
    // A failed request that does not surface as std::bad_alloc is not counted, though the checks
    // above still ran.
    if (failed) ++failures;
  }
}

}  // namespace qztest
