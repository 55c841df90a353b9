// Equation set-up of every procedure adapter, written once for all
// declarations over the adapter's ProcedureView: counting the equations and
// non-zero entries of a call (set-up view) and creating its equations
// (pattern view). The adapter's members of the same names only build the
// view and call these (procedure_template_impl.h).
//
// Counting, after the one argument pass of a set-up adapter: the owner's
// current group becomes the call's group, the caller's equation count grows
// by the output elements, and the result is their non-zero entries, outputs
// x (solver-variable inputs + 1). A broken adapter, an incomplete pass, no
// owner or counts beyond 32 bits give -1 and change nothing.
//
// Creating, after both argument passes of a pattern adapter: for every
// output element, in argument and element order, one procedure equation
// labelled "[k]" (scalar output k) or "[k_e]" (element e of array output k),
// registered with the owner in the group, with the call as its expression
// and as entries its output variable, then every input variable that is a
// solver variable; then the call is registered with the group (null when it
// has no output element). An adapter not bound in two complete passes, or
// one whose sizes and bound variables disagree, registers nothing and is
// marked broken. An allocation that fails ends the operation with
// std::bad_alloc; what was registered before stays with the owner, each
// equation holding its reference to the adapter.
#pragma once

#include "procedures/procedure_operations.h"

class QZ_ModelTypeEx;
class QZ_StructureTypeEx;

namespace qz::proc {

int NZAndEqnContribution(const ProcedureView& v, QZ_ModelTypeEx* owner, int group, int& eqnCount);
int NZAndEqnContribution(const ProcedureView& v, QZ_StructureTypeEx* owner, int group,
                         int& eqnCount);
void CreateEquationsAndSetGroup(const ProcedureView& v, int group, int key, int*& rows, int*& cols,
                                int& counter, QZ_ModelTypeEx* owner, const char* name, int flag);
void CreateEquationsAndSetGroup(const ProcedureView& v, int group, int key, int*& rows, int*& cols,
                                int& counter, QZ_StructureTypeEx* owner, const char* name,
                                int flag);

// The same for the adapter's members (see procedure_operations.h).
int NZAndEqnContribution(QZ_ProcedureType& a, ViewOf view, QZ_ModelTypeEx* owner, int group,
                         int& eqnCount);
int NZAndEqnContribution(QZ_ProcedureType& a, ViewOf view, QZ_StructureTypeEx* owner, int group,
                         int& eqnCount);
void CreateEquationsAndSetGroup(QZ_ProcedureType& a, ViewOf view, int group, int key, int*& rows,
                                int*& cols, int& counter, QZ_ModelTypeEx* owner, const char* name,
                                int flag);
void CreateEquationsAndSetGroup(QZ_ProcedureType& a, ViewOf view, int group, int key, int*& rows,
                                int*& cols, int& counter, QZ_StructureTypeEx* owner,
                                const char* name, int flag);

}  // namespace qz::proc
