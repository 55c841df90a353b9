// What the searches of an element's PT form share (jump.cpp: the
// one-liquid TP flash and the roots of a value; free_water_state.cpp: the
// free-water form's split): the columns of its variables, the bracketing
// search along T, the phases' enthalpies by their routines and the
// free-water form's PT split.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "solver/flash_members.h"
#include "solver/initialise.h"

namespace zebexp {

namespace detail {

// A variable's column after the system's compilation (its layout keeps
// no index of them): -1 where it is no unknown.
int ColumnOf(InitialiseStep& step, QZ_Variable* v);

// The column of a local form's parameter set (its DSID, a routine's
// output), member or not of the element's family: -1 where it has none.
int ParameterSetOf(InitialiseStep& step, const std::string& element);

// Where f, rising in T with jumps, crosses 0: from `from` (f there
// `at`), outward by steps of `first` (10 K) doubled while f keeps its sign
// (halved past a T where f cannot be evaluated), then by bisection to
// `width` (1e-5 K), the bracket's ends `near` (f on `at`'s side) and
// `far`. A jump is found to the same width: the TP flash's answer changes
// there, and Newton needs no finer start. False where no bracket is found.
bool Bisect(const std::function<bool(double, double&)>& f, double from, double at, double lower,
            double upper, double& near, double& far, double first = 10.0, double width = 1e-5);

// The columns of an element's phases' enthalpies, `names` in phase order
// (the vapour, liquid 1, liquid 2; null for a phase the form has not),
// each given by its routine; false where one is not.
bool PhaseEnthalpyColumns(InitialiseStep& step, const std::string& element,
                          std::initializer_list<const char*> names, int (&columns)[3]);
// The phases' enthalpy at their trial values in the amounts `w`: each
// phase's routine solved alone (none of a phase without amount).
bool PhasesEnthalpy(InitialiseStep& step, const int (&columns)[3], const double (&w)[3], double& h);

// The free-water form's PT split at the current T and P, the state its
// routine's TP flash gives there, by the rule the routines share
// (zebexp/first_stable.h): its starts, the feed without its water (the
// vapour, the organic liquid and free water, or where free water has no
// room there, the vapour and the organic liquid alone), then each member
// pure (the vapour and one liquid settled from it, beside free water where
// free water would form); the first answer stable against every liquid
// (the free water's trials aside), else the first holding liquid 1 (stable
// against the one liquid the form can add), else the one of least Gibbs
// energy. With `alone`, the vapour and one liquid from the feed whatever
// room free water has (the state the PT form's stability check may
// restart into).
struct FreeWaterSplitAt {
  double vf = 0.0, lf1 = 0.0, lf2 = 0.0;
  std::vector<double> x1, x2, y;
};
bool SplitFreeWaterHere(InitialiseStep& step, flash::Members& m, const std::vector<double>& zs,
                        std::size_t water, FreeWaterSplitAt& out, bool alone = false);

}  // namespace detail

}  // namespace zebexp
