// Equation set-up of every procedure adapter: the counts of the set-up view
// and the equations of the pattern view, the same for a model and a
// structure owner.

#include "procedures/procedure_equations.h"

#include <cstdint>
#include <cstdio>

#include "zebexp/equations.h"
#include "zebexp/procedures.h"

namespace qz::proc {
namespace {

// The -1 lets Count refuse in one return statement. Create returns nothing and drops it, so there
// the broken mark is the only trace of a refusal.
int Refuse(const ProcedureView& v, const char* why) {
  v.base.MarkBroken(why);
  return -1;
}

// Works on the running counts that Element left in the adapter. With 3 output elements and 2
// solver-variable inputs, eqnCount grows by 3 and the result is 3 x (2 + 1) = 9; the 1 is the
// output variable's own entry.
template <class Owner>
int Count(const ProcedureView& v, Owner* owner, int group, int& eqnCount) {
  QZ_ProcedureType& b = v.base;
  if (b.IsBroken()) return -1;
  if (owner == nullptr) return Refuse(v, "equations counted for no owner");
  // A set-up adapter is never closed by LastArgument, which would refuse it, so completeness has
  // to be tested here.
  if (!PassComplete(v)) return Refuse(v, "equations counted before the argument pass was complete");
  const std::int64_t outputs = b.m_nBoundOutputs;
  const std::int64_t entries = outputs * (static_cast<std::int64_t>(b.m_nSolverInputs) + 1);
  // The sums and the product are 64-bit, so they can be compared with the limit before narrowing.
  // The owner and eqnCount are touched only after this last check, which keeps a refused call
  // without effect.
  if (outputs < 0 || b.m_nSolverInputs < 0 || entries > INT32_MAX || eqnCount + outputs > INT32_MAX)
    return Refuse(v, "equation counts beyond the host's range");
  owner->SetGroupLimits(group);
  eqnCount += static_cast<int>(outputs);
  return static_cast<int>(entries);
}

// Whether the recorded output sizes and the bound variables agree, as two
// complete passes leave them: the walk then reads only entries that exist.
bool OutputsAgree(const ProcedureView& v) {
  const QZ_ProcedureType& b = v.base;
  const int nIn = v.shape.nIn;
  const int total = nIn + v.shape.nOut;
  // Sizes of all arguments share one array, inputs first; Open recorded where the outputs' sizes
  // begin.
  std::int64_t cursor = v.iFirstOutputDim;
  std::int64_t elements = 0;
  if (cursor < 0) return false;
  for (int i = nIn; i < total; ++i) {
    const int d = v.shape.dimensions(i);
    if (d < 0 || cursor + d > v.shape.nDimSlots) return false;
    // Starting from 1 makes a scalar count as one element, while a zero size makes its array count
    // none. A scalar and a 2 x 3 array give 1 + 6 = 7, which must equal m_nBoundOutputs.
    std::int64_t n = 1;
    for (int j = 0; j < d; ++j) {
      const int size = v.nDimSizes[cursor + j];
      if (size < 0) return false;
      n *= size;
      // Tested after each factor, so the 64-bit product cannot overflow, and Create can repeat the
      // same multiplications in int.
      if (n > INT32_MAX) return false;
    }
    cursor += d;
    elements += n;
  }
  // The table holds the inputs and then the outputs, so both counts together must fit its room.
  const std::int64_t bound = static_cast<std::int64_t>(b.m_nBoundInputs) + b.m_nBoundOutputs;
  if (b.m_nBoundInputs < 0 || elements != b.m_nBoundOutputs || bound > b.m_nArgVarRoom)
    return false;
  if (bound > 0 && b.m_ppArgVars == nullptr) return false;
  for (std::int64_t k = 0; k < bound; ++k)
    if (b.m_ppArgVars[k] == nullptr) return false;
  return true;
}

// Every refusal comes before the first registration, so a refused call leaves the owner, rows,
// cols and counter as they were.
template <class Owner>
void Create(const ProcedureView& v, int group, int key, int*& rows, int*& cols, int& counter,
            Owner* owner, const char* name, int flag) {
  QZ_ProcedureType& b = v.base;
  // Needed besides bBound: LastArgument sets that flag before it makes the packing plan, so an
  // adapter broken by a refused plan still has it set.
  if (b.IsBroken()) return;
  if (owner == nullptr) {
    Refuse(v, "equations created for no owner");
    return;
  }
  if (!v.binding.bBound) {
    Refuse(v, "equations created before two complete argument passes");
    return;
  }
  if (!OutputsAgree(v)) {
    Refuse(v, "output sizes disagree with the bound variables");
    return;
  }
  if (static_cast<std::int64_t>(counter) + b.m_nBoundOutputs > INT32_MAX) {
    Refuse(v, "equation counter beyond the host's range");
    return;
  }

  QZ_ModelExtensions& expressions = *owner;
  QZ_VarParam* const* vars = b.m_ppArgVars;
  const int nIn = v.shape.nIn;
  const int total = nIn + v.shape.nOut;
  const int inputs = b.m_nBoundInputs;
  int output = inputs;  // the next output entry of the bound variables
  int dimension = v.iFirstOutputDim;
  int number = 1;  // the equation's number within the call

  // One label at a time, rewritten in place: the output's number is written
  // once per output, the suffix once per element.
  char label[1024] = {'['};
  for (int i = nIn; i < total; ++i) {
    // snprintf's result leaves out the terminator, so suffix starts on it: for output 12 the label
    // is "[12", written is 2 and suffix is label + 3.
    const int written = std::snprintf(label + 1, sizeof label - 1, "%d", i - nIn + 1);
    char* const suffix = label + 1 + written;
    const std::size_t room = sizeof label - static_cast<std::size_t>(suffix - label);
    const int d = v.shape.dimensions(i);
    int elements = 1;
    for (int j = 0; j < d; ++j) elements *= v.nDimSizes[dimension + j];  // checked above
    dimension += d;
    // An array with a zero size gets no equation but keeps its place in the numbering: if output 1
    // is empty, the next label still begins with "[2".
    for (int e = 1; e <= elements; ++e) {
      if (d != 0)
        std::snprintf(suffix, room, "_%d]", e);
      else
        std::snprintf(suffix, room, "]");
      // The throwing allocation: no block ends the operation here, with
      // everything registered so far held by the owner.
      auto* equation =
          new QZ_ProcedureEquationType(&b, number, key, owner, name, counter, flag, label);
      ++number;
      owner->AddEquation(equation, counter, group);
      // Relies on AddEquation having moved counter past the new equation, so this must follow that
      // call.
      const int index = counter - 1;
      // number has already moved on; number - 1 is the one the equation was constructed with.
      expressions.AddProcExpression(&b, number - 1, index, name);
      expressions.AddTerm(*vars[output++], rows, cols, index);
      // Each output is taken to depend on all solver-variable inputs. A variable bound twice is
      // added twice, just as Element counted it twice, so the entries match what Count returned.
      for (int m = 0; m < inputs; ++m)
        if (b.IsSolverVariable(*vars[m])) expressions.AddTerm(*vars[m], rows, cols, index);
    }
  }
  // Comes after the loops, so an exception in them leaves the call itself unregistered with the
  // group.
  owner->AddProcCall(b.m_nBoundOutputs != 0 ? &b : nullptr, group);
}

}  // namespace

int NZAndEqnContribution(const ProcedureView& v, QZ_ModelTypeEx* owner, int group, int& eqnCount) {
  return Count(v, owner, group, eqnCount);
}
int NZAndEqnContribution(const ProcedureView& v, QZ_StructureTypeEx* owner, int group,
                         int& eqnCount) {
  return Count(v, owner, group, eqnCount);
}
void CreateEquationsAndSetGroup(const ProcedureView& v, int group, int key, int*& rows, int*& cols,
                                int& counter, QZ_ModelTypeEx* owner, const char* name, int flag) {
  Create(v, group, key, rows, cols, counter, owner, name, flag);
}
void CreateEquationsAndSetGroup(const ProcedureView& v, int group, int key, int*& rows, int*& cols,
                                int& counter, QZ_StructureTypeEx* owner, const char* name,
                                int flag) {
  Create(v, group, key, rows, cols, counter, owner, name, flag);
}

// --- the adapter's members ---------------------------------------------------------

int NZAndEqnContribution(QZ_ProcedureType& a, ViewOf view, QZ_ModelTypeEx* owner, int group,
                         int& eqnCount) {
  // The view is built anew for each call; what is changed through it stays in the adapter.
  return Count(view(a), owner, group, eqnCount);
}
int NZAndEqnContribution(QZ_ProcedureType& a, ViewOf view, QZ_StructureTypeEx* owner, int group,
                         int& eqnCount) {
  return Count(view(a), owner, group, eqnCount);
}
void CreateEquationsAndSetGroup(QZ_ProcedureType& a, ViewOf view, int group, int key, int*& rows,
                                int*& cols, int& counter, QZ_ModelTypeEx* owner, const char* name,
                                int flag) {
  Create(view(a), group, key, rows, cols, counter, owner, name, flag);
}
void CreateEquationsAndSetGroup(QZ_ProcedureType& a, ViewOf view, int group, int key, int*& rows,
                                int*& cols, int& counter, QZ_StructureTypeEx* owner,
                                const char* name, int flag) {
  Create(view(a), group, key, rows, cols, counter, owner, name, flag);
}

}  // namespace qz::proc
