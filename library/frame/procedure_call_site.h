// One procedure call of a model's equations, made the same way by every
// model type in both of its equation views. A type writes it once, as a
// statement of its equation walk (eq.Call, frame/equation_walk.h); the walk
// hands it to the view's sink as a ProcedureRequest (below), which runs one
// of the two halves:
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

#include <tuple>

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

// One procedure call of an equation walk, with its declaration and
// constructor arguments erased, as a sink receives it
// (frame/equation_walk.h): the statement it stands for, and the two halves
// it can be asked for. A sink that only reads the statement makes no
// adapter. The request refers to the call site's arguments and lives only
// while the walk hands it over.
class ProcedureRequest {
 public:
  template <class Proc, class... Ctor>
  static ProcedureRequest For(QZ_ModelTypeEx& model, const char* name, int group, int key, int flag,
                              const ArgumentPass& pass, const std::tuple<Ctor...>& ctor) {
    return ProcedureRequest(model, name, group, key, flag, pass, &ctor, &CountWith<Proc, Ctor...>,
                            &RegisterWith<Proc, Ctor...>);
  }

  QZ_ModelTypeEx& Model() const { return m_model; }
  const char* Name() const { return m_name; }  // the label, or "QZ_Eqn<n>"
  int Group() const { return m_group; }        // the statement's group, from 1
  int Key() const { return m_key; }
  int Flag() const { return m_flag; }
  const ArgumentPass& Arguments() const { return m_pass; }  // one pass, for a view that lists them

  // The set-up half: a local adapter's counts (CountProcedureCall).
  int Count(QZ_ModelTypeEx& owner, int absoluteGroup, int& eqnCount) const {
    return m_count(m_ctor, m_pass, m_model, owner, absoluteGroup, eqnCount);
  }
  // The pattern half: the adapter's equations and the call
  // (RegisterProcedureCall).
  void Register(int absoluteGroup, int*& rows, int*& cols, int& counter) const {
    m_register(m_ctor, m_pass, m_model, {absoluteGroup, m_key, m_name, m_flag}, rows, cols,
               counter);
  }

 private:
  using CountFn = int (*)(const void*, const ArgumentPass&, QZ_ModelTypeEx&, QZ_ModelTypeEx&, int,
                          int&);
  using RegisterFn = void (*)(const void*, const ArgumentPass&, QZ_ModelTypeEx&,
                              const ProcedureCallSite&, int*&, int*&, int&);

  ProcedureRequest(QZ_ModelTypeEx& model, const char* name, int group, int key, int flag,
                   const ArgumentPass& pass, const void* ctor, CountFn count, RegisterFn reg)
      : m_model(model),
        m_name(name),
        m_group(group),
        m_key(key),
        m_flag(flag),
        m_pass(pass),
        m_ctor(ctor),
        m_count(count),
        m_register(reg) {}

  template <class Proc, class... Ctor>
  static int CountWith(const void* ctor, const ArgumentPass& pass, QZ_ModelTypeEx& model,
                       QZ_ModelTypeEx& owner, int group, int& eqnCount) {
    return std::apply(
        [&](const Ctor&... c) {
          return CountProcedureCall<Proc>(model, owner, group, eqnCount, pass, c...);
        },
        *static_cast<const std::tuple<Ctor...>*>(ctor));
  }

  template <class Proc, class... Ctor>
  static void RegisterWith(const void* ctor, const ArgumentPass& pass, QZ_ModelTypeEx& model,
                           const ProcedureCallSite& site, int*& rows, int*& cols, int& counter) {
    std::apply(
        [&](const Ctor&... c) {
          RegisterProcedureCall<Proc>(model, site, rows, cols, counter, pass, c...);
        },
        *static_cast<const std::tuple<Ctor...>*>(ctor));
  }

  QZ_ModelTypeEx& m_model;
  const char* m_name;
  int m_group;
  int m_key;
  int m_flag;
  ArgumentPass m_pass;
  const void* m_ctor;  // the std::tuple<Ctor...> of the call site
  CountFn m_count;
  RegisterFn m_register;
};

}  // namespace qz
