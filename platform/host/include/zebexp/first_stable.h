// The choice among a flash's answers from several starts, one rule for the
// routines' TP flashes (platform/routines/first_stable.h) and the host's
// reading of a flash element's PT form (solver/free_water_state.cpp): a
// flash settles its liquids from a start, which answer it reaches depends
// on the start, and this gives the one that a user fixing T and P gets on
// every basis. Header only: the routines are loaded by name, never linked
// into the host, and both include this one copy.
#pragma once

namespace zebexp {

// Starts: the first, `settle(-1, answer)`, then each of the `members`
// present in `z` (z[k] > 0) pure, `settle(k, answer)`, in list order;
// `settle` gives 0 where the flash settles from the start, else its
// failure. `stable(answer, every)`: no trial phase lowers the answer's
// Gibbs energy; with `every` of any phase, a liquid the flash cannot hold
// too, otherwise of the phases it can add (a vapour to a liquid, a liquid
// to a vapour, liquid 1 beside free water where it is absent). The first
// answer stable against every phase is kept; where a phase the flash
// cannot hold would form beside every answer, the first stable against
// the phases it can add; with none, the one `better(a, b)` prefers. When
// no start settles, the failure of the first.
template <class Answer, class Settle, class Stable, class Better>
int FirstStable(int members, const double* z, Answer& out, Settle settle, Stable stable,
                Better better) {
  const int failure = settle(-1, out);
  if (failure == 0 && stable(out, true)) return 0;
  bool settled = failure == 0;
  bool found = settled && stable(out, false);
  Answer addable = out;  // the first stable against the phases it can add
  Answer best = out;
  for (int k = 0; k < members; ++k) {
    if (!(z[k] > 0.0)) continue;
    Answer trial;
    if (settle(k, trial) != 0) continue;
    if (stable(trial, true)) {
      out = trial;
      return 0;
    }
    if (!found && stable(trial, false)) {
      addable = trial;
      found = true;
    }
    if (!settled || better(trial, best)) best = trial;
    settled = true;
  }
  if (!settled) return failure;
  out = found ? addable : best;
  return 0;
}

}  // namespace zebexp
