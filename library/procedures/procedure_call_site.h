// One procedure call of a model's equations, made the same way by every
// model type in both of its equation views:
//
//   set-up view (SetUpEquations):
//     qz::CountProcedureCall<QZProc_PKVALUES>(*this, owner, base + 2, count,
//                                               args, mode, list);
//   pattern view (JacPattern):
//     qz::RegisterProcedureCall<QZProc_PKVALUES>(*this, {base + 2, key, "Proc_kvalues", 0},
//                                                  rows, cols, counter, args, mode, list);
//
// `args` is one pass over the call's arguments as the call site writes it: a
// callable that takes the adapter's binding interface and binds every
// argument in declaration order (zebexp/procedures.h). Both views run the
// same `args`, so they bind the same elements. The trailing arguments are the
// declaration's constructor arguments after the set-up flag: the mode and,
// for a declaration that takes one, the component list.
//
// Set-up: a local adapter, one pass, the counts (NZAndEqnContribution with
// the set-up owner); the entries are added to the model's non-zero count.
// The result is the entries, or negative when the adapter refused (nothing
// was counted then).
//
// Pattern: an adapter allocated with the throwing `new`, two passes each
// closed by LastArgument, CreateEquationsAndSetGroup with the model itself as
// owner, and the release of the model's reference however this ends: the
// adapter then lives only in what the host holds (each equation and the
// registered call), and goes with the host's last release. An exception
// (std::bad_alloc when the host has no block) leaves what was registered
// before with the model, and nothing else behind.
#pragma once

#include "zebexp/equations.h"
#include "zebexp/procedures.h"

namespace qz {

// A reference to the call site's pass over its arguments.
class ArgumentPass {
 public:
  template <class F>
  explicit ArgumentPass(const F& pass) : m_pass(&pass), m_run(&Run<F>) {}
  void operator()(QZ_DynamicProcExtensions& p) const { m_run(m_pass, p); }

 private:
  template <class F>
  static void Run(const void* pass, QZ_DynamicProcExtensions& p) {
    (*static_cast<const F*>(pass))(p);
  }
  const void* m_pass;
  void (*m_run)(const void*, QZ_DynamicProcExtensions&);
};

// What a call site fixes for its call's equations.
struct ProcedureCallSite {
  int group;         // absolute: the model's group base + the statement's group, from 1
  int key;           // the call site's own constant
  const char* name;  // the statement's label, or its numbered name ("QZ_Eqn160")
  int flag;          // 1 at local-parameter, copy and molecular-weight calls, else 0
};

// The owner the set-up view names to its procedure calls: the model's
// container when that is a model, else the model itself. The pattern view
// always names the model.
QZ_ModelTypeEx& SetUpOwner(QZ_ModelTypeEx& model, QZ_Container* container);

// The parts written once for every declaration.
int CountCall(QZ_DynamicProcExtensions& adapter, const ArgumentPass& pass, QZ_ModelType& model,
              QZ_ModelTypeEx& owner, int group, int& eqnCount);
void RegisterCall(QZ_ProcedureType& adapter, QZ_DynamicProcExtensions& binding,
                  const ArgumentPass& pass, QZ_ModelTypeEx& model, const ProcedureCallSite& site,
                  int*& rows, int*& cols, int& counter);

template <class Proc, class Pass, class... Ctor>
int CountProcedureCall(QZ_ModelType& model, QZ_ModelTypeEx& owner, int group, int& eqnCount,
                       const Pass& pass, Ctor... ctor) {
  Proc adapter(true, ctor...);
  return CountCall(adapter, ArgumentPass(pass), model, owner, group, eqnCount);
}

template <class Proc, class Pass, class... Ctor>
void RegisterProcedureCall(QZ_ModelTypeEx& model, const ProcedureCallSite& site, int*& rows,
                           int*& cols, int& counter, const Pass& pass, Ctor... ctor) {
  Proc* adapter = new Proc(false, ctor...);  // RegisterCall releases this reference
  RegisterCall(*adapter, *adapter, ArgumentPass(pass), model, site, rows, cols, counter);
}

}  // namespace qz
