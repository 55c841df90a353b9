// Every top-level type through its life with the host failing: each step
// (creation by the factory, binding, dimensions, assignments, set-up,
// pattern, release) is tried with the 1st, 2nd, ... allocation failing
// (that one alone: a transient fault), with every allocation from the 1st,
// 2nd, ... on failing (a persistent fault, still failing while the instance
// is released), and with the 1st, 2nd, ... host construction throwing,
// until the step gets through without meeting the fault. Whatever the step
// does with the fault (a null instance, an exception for the host, or
// carrying on), the instance is then released and nothing may be left: no
// block, no host object, no foreign or double free, and no crash. A
// sampled run (common/sampling.h) arms every third failure of each step
// and fault, the first among them, and still ends with the run that gets
// through.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/sampling.h"
#include "common/type_table.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/simulation.h"
#include "zebexp/testing.h"

namespace allocation_sweep_test {
namespace {

enum class Step { kCreate, kBind, kDimensions, kAssignments, kSetUp, kPattern, kRelease };
constexpr Step kSteps[] = {Step::kCreate, Step::kBind,    Step::kDimensions, Step::kAssignments,
                           Step::kSetUp,  Step::kPattern, Step::kRelease};
const char* const kStepNames[] = {"creation", "binding", "dimensions", "assignments",
                                  "set-up",   "pattern", "release"};

enum class Fault { kAllocation, kAllocationsFrom, kConstruction };
constexpr Fault kFaults[] = {Fault::kAllocation, Fault::kAllocationsFrom, Fault::kConstruction};
const char* const kFaultNames[] = {"allocation", "allocations from", "host construction"};

std::uint64_t Count(Fault fault) {
  return fault == Fault::kConstruction ? zebexp::ConstructionCount() : zebexp::AllocationRequests();
}

void Arm(Fault fault, std::uint64_t n) {
  switch (fault) {
    case Fault::kAllocation:
      zebexp::FailAllocationAt(n);
      break;
    case Fault::kAllocationsFrom:
      zebexp::FailAllocationsFrom(n);
      break;
    case Fault::kConstruction:
      zebexp::FailConstructionAt(n);
      break;
  }
}

// The host's part of one step on the instance.
void Run(Step step, QZ_ModelType*& object, const qztest::TypeRow& row,
         zebexp::Simulation& simulation) {
  switch (step) {
    case Step::kCreate:
      object = row.factory();
      break;
    case Step::kBind:
      simulation.Bind(*object);
      break;
    case Step::kDimensions:
      // The host dimensions every object it holds; two components make
      // elements for every array over a port's list.
      for (int i = 0; i < object->PropertyCount(); ++i) {
        if (auto* port = dynamic_cast<QZ_GENERICPORT*>(object->Property(i))) {
          qztest::SetComponents(port->ComponentList, {"A", "B"});
          port->SetDims();
        }
      }
      object->SetDims();
      break;
    case Step::kAssignments:
      object->ExecuteAssignments(1, 0);
      break;
    case Step::kSetUp:
      object->SetUpEquations();
      break;
    case Step::kPattern: {
      int* none = nullptr;
      object->JacPattern(none, none, nullptr);
      break;
    }
    case Step::kRelease:
      object->Release();
      object = nullptr;
      break;
  }
}

struct Trial {
  bool reached = false;  // the armed fault was met
  std::string failure;   // what went wrong, "" when nothing did
};

// One life of the type up to `last`, the nth fault armed for that step
// (a persistent one until the instance is released); then the instance
// released and the host's balance compared.
Trial Try(const qztest::TypeRow& row, Step last, Fault fault, std::uint64_t n) {
  Trial trial;
  const std::size_t blocks = zebexp::LiveBlocks();
  const std::uint64_t objects = zebexp::LiveObjects();
  const std::uint64_t foreign = zebexp::ForeignFrees();
  {
    zebexp::Simulation simulation;  // outlives the instance, as the host's does
    QZ_ModelType* object = nullptr;
    for (Step step : kSteps) {
      const bool armed = step == last;
      const std::uint64_t before = Count(fault);
      if (armed) Arm(fault, n);
      bool refused = false;
      try {
        Run(step, object, row, simulation);
      } catch (const std::bad_alloc&) {
        refused = true;
      } catch (const zebexp::HostFault&) {
        refused = true;
      } catch (...) {
        trial.failure = "an exception the host does not expect";
      }
      if (fault != Fault::kAllocationsFrom) Arm(fault, 0);
      if (armed) trial.reached = Count(fault) - before >= n;
      if (!armed && (refused || object == nullptr)) trial.failure = "a step failed unarmed";
      if (armed || object == nullptr || !trial.failure.empty()) break;
    }
    try {
      if (object != nullptr) object->Release();
    } catch (...) {
      trial.failure += " the release threw";
    }
    Arm(fault, 0);
  }
  if (zebexp::LiveBlocks() != blocks) trial.failure += " blocks left";
  if (zebexp::LiveObjects() != objects) trial.failure += " host objects left";
  if (zebexp::ForeignFrees() != foreign) trial.failure += " foreign or double frees";
  return trial;
}

using AllocationSweep = qztest::HostBalancedTest;

TEST_F(AllocationSweep, EveryFactoryAndLifeStepSurvivesEachFailure) {
  zebexp::CallLog::Get().SetEnabled(false);  // many lives: no log
  zebexp::AssignmentLog::Get().SetEnabled(false);
  int types = 0;
  for (const qztest::TypeRow& row : qztest::kTypeRows) {
    if (row.factory == nullptr) continue;
    ++types;
    for (Step step : kSteps) {
      for (Fault fault : kFaults) {
        const char* what = kFaultNames[static_cast<int>(fault)];
        std::uint64_t n = 1;
        for (;; n += qztest::FailureStep()) {
          const Trial trial = Try(row, step, fault, n);
          if (!trial.failure.empty()) {
            ADD_FAILURE() << row.name << ", " << kStepNames[static_cast<int>(step)] << ", " << what
                          << " " << n << " failing:" << trial.failure;
            break;
          }
          if (!trial.reached) break;
          if (n >= 100000) {
            ADD_FAILURE() << row.name << ": the sweep does not end";
            break;
          }
        }
      }
    }
  }
  EXPECT_EQ(types, 78);
}

}  // namespace
}  // namespace allocation_sweep_test
