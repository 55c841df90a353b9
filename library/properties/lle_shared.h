// What the assignments of the liquid-liquid and liquid-water equilibria
// share (lle.cpp, lwe.cpp) beyond the kit's uniform fractions and fixed
// elements (frame/assignments.h): each writes the same kinds of rows under
// its own numbers.
#pragma once

#include <limits>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/container_ops.h"
#include "properties/flash_kit.h"

namespace qz::liquids {

// The own options from their globals as they stand (k: PROPMODE, k + 1:
// FLASHBASIS, k + 2: FLASHSMOOTHTOL).
template <class Model>
void OptionsFromGlobals(AssignmentRun& run, int k, Model& model) {
  auto& g = model.m_globals;
  run.Assign(k, model.PROPMODE, (*g.GLOBALPROPMODE).v());
  run.Assign(k + 1, model.FLASHBASIS, (*g.GLOBALFLASHBASIS).v());
  run.Assign(k + 2, model.FLASHSMOOTHTOL, (*g.GLOBALFLASHSMOOTHTOL).v());
}

// T's and P's bounds from the globals' limits as they stand (k to k + 3),
// on the model's own T and P or on the holder's.
template <class Model>
void StateBounds(AssignmentRun& run, int k, Model& model) {
  auto& g = model.m_globals;
  QZ_VarParam& T = qz::by_name::T(model);
  QZ_VarParam& P = qz::by_name::P(model);
  run.Assign(k, T.LOWER(), (*g.T_MIN).v());
  run.Assign(k + 1, T.UPPER(), (*g.T_MAX).v());
  run.Assign(k + 2, P.LOWER(), (*g.P_MIN).v());
  run.Assign(k + 3, P.UPPER(), (*g.P_MAX).v());
}

// The members the external forms reach through their references:
// held::NAME(model) is the model's own NAME or the holder's object its
// reference NAME reaches (T and P: qz::by_name).
#define QZ_LIQUIDS_MEMBER(NAME)                        \
  template <class Model>                               \
  auto& NAME(Model& model) {                           \
    if constexpr (detail::OwnsExternals<Model>::value) \
      return *model.m_externals.NAME;                  \
    else                                               \
      return model.NAME;                               \
  }
namespace held {
QZ_LIQUIDS_MEMBER(X1)
QZ_LIQUIDS_MEMBER(X2)
QZ_LIQUIDS_MEMBER(LF1)
QZ_LIQUIDS_MEMBER(LF2)
QZ_LIQUIDS_MEMBER(HL1)
QZ_LIQUIDS_MEMBER(HL2)
}  // namespace held
#undef QZ_LIQUIDS_MEMBER

// POLYMERPROP := "No" (k); PROPMODE := "Rigorous" (k + 1) when the polymer
// option, as the host holds it now, is "Yes".
template <class Model>
void PolymerDefaults(AssignmentRun& run, int k, Model& model) {
  run.Assign(k, model.POLYMERPROP, "No");
  if (SameText("Yes", model.POLYMERPROP.v())) run.Assign(k + 1, model.PROPMODE, "Rigorous");
}

// The sum over `set` of the products of the current values of the
// elements of `a` and `b`, from 0.0; a quiet NaN when an array is not there
// or lacks an element.
template <class A, class B>
double SumOfProducts(const A* a, const B* b, const YWValue& set) {
  if (a == nullptr || b == nullptr) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (QZ_StringSetIter c(set); c.More(); c.Next()) {
    const auto* x = a->FindElement(c.v());
    const auto* w = b->FindElement(c.v());
    if (x == nullptr || w == nullptr) return std::numeric_limits<double>::quiet_NaN();
    sum += x->v() * w->v();
  }
  return sum;
}

}  // namespace qz::liquids
