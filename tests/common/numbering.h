// Checks of the numbers a type registers: its statement numbers and
// groups, and its assignment numbers, against the order of its walk.
//
// Equations: along the equations the type's own level registered (the
// groups above its group base; a base type's are its own row's), the
// numbers of "QZ_Eqn<n>" and their groups never decrease. A loop repeats
// its number, the ELSE statements of a run-time block follow its THEN
// statements, and labelled statements are passed over.
//
// Assignments: within one run of a hook, the numbers never decrease. A run
// is a stretch of records of one level (the host's first argument, which
// each base level receives less one) and one pass: the internal index sets
// before the assignments (pass 0), the global defaults and the other
// assignments (which share one sequence, the defaults first), the index
// sets after them (pass 1).
//
// Where a type's own order breaks a rule, tests/data/numbering_exceptions.txt
// holds a line with the reason; the check then passes over that rule for
// that type, and says so when the rule holds after all.
#pragma once

#include <string>
#include <vector>

#include "common/host_view.h"

class QZ_ModelType;

namespace zebexp {
struct AssignmentRecord;
}

namespace qztest {

// Problems with the numbering of the equations `model` registered last, its
// own level's being those in groups above `ownGroupBase`.
Lines EquationNumbering(const QZ_ModelType& model, int ownGroupBase);

// Problems with the numbering of the assignment records, targets named from
// `top`.
Lines AssignmentNumbering(const std::vector<zebexp::AssignmentRecord>& records,
                          const QZ_Container& top);

// Both checks for the type of that name, the assignments being those the
// assignment log holds now, with the exceptions of the data file applied.
Lines NumberingProblems(const char* type, const QZ_ModelType& model, int ownGroupBase);

}  // namespace qztest
