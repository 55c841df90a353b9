// The check that a model's two equation views agree, callable on any model
// and any option set. For tests and the command-line host; not for plug-in
// code.
//
// The check runs the model's SetUpEquations (after setting the host's last
// group) and its JacPattern (first without cursors to size the entries, then
// with cursors), and lays the two views' calls side by side:
//   - both views give the same equation count;
//   - each token equation of the pattern has a set-up counterpart that
//     opened the same group and declared, in order, exactly the equation's
//     variable and loop-index operands (repeats included);
//   - each procedure call's equations have a counterpart that declared as
//     many non-zero entries as the equations hold (and, when the model was
//     its own set-up owner, opened their group); a call without output
//     elements, which makes no equation, has at most the group opened;
//   - the AddConditional calls fall at the same places in both views;
//   - the pattern's indices follow the walk: one after another, both
//     branches of a run-time block from the block's first index, the items
//     after a block from where its ELSE branch ends (its branches may hold
//     different numbers of equations: a longer THEN branch then shares its
//     last indices with the items after the block); they run from 0 to
//     the count without a gap, every condition is closed, and no call
//     strayed;
//   - the cursors moved by exactly the entries the host counted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zebexp/api.h"
#include "zebexp/types.h"

namespace zebexp {

struct ConsistencyReport {
  int setUpResult = 0;    // what SetUpEquations gave
  int patternResult = 0;  // what JacPattern gave
  int equations = 0;      // equations registered (both branches of blocks)
  int conditions = 0;     // run-time blocks
  int entries = 0;        // non-zero entries the pattern wrote
  std::vector<std::string> problems;

  bool ok() const { return problems.empty(); }
  // The problems, one per line; "consistent" when there are none.
  std::string Text() const;
};

// "<operation> refused with <result>", and after a colon the last message
// the model reported since `messagesBefore` (MessageCount, messages.h):
// what it said while it refused.
ZEBEXP_API std::string RefusalText(const char* operation, int result, std::size_t messagesBefore);

ZEBEXP_API ConsistencyReport CheckConsistency(QZ_ModelType& model, int lastGroup = 0);

}  // namespace zebexp
