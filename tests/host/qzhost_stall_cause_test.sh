#!/usr/bin/env bash
# A solve that stalls from a start given says why: the stalls of the
# fixtures (stall_*.solve, each head says how its start stalls) are no
# step along the Newton direction reducing the residuals, where a flash
# factor stands at its bound and the factorised step takes it past by its
# own rounding alone (hundreds to thousands of ulps, above the 64 a
# bound's margin allowed). Naming that factor as held would blame a bound
# the step does not need; the solve either says the real cause before it
# starts the elements again, or converges from the start given. Either
# way the problem is solved. And a singular Jacobian from phases at one
# composition says what put them there (below).
set -uo pipefail
source "$(dirname "$0")/../common/qzhost_checks.sh"

for file in stall_three_phase_l2factor stall_three_phase_vfactor stall_two_phase_vfactor; do
  out=$(qz_exec solve --file "$files/$file.solve")
  status=$?
  restart=$(grep '^stability: the start given did not converge' <<<"$out")
  if [ $status -ne 0 ] || ! grep -q '^converged in ' <<<"$out"; then
    echo "FAIL: $file: not solved (exit $status)"
    fail=1
  fi
  if [ -n "$restart" ] &&
    ! [[ $restart =~ ^'stability: the start given did not converge (no step along the Newton direction reduces the residuals (iteration '[0-9]+')); solved again from the ordinary start'$ ]]; then
    echo "FAIL: $file: the stall is said to be other than what it is: $restart"
    fail=1
  fi
done

# Phases that stand at one composition make the Jacobian singular; the
# advice names what put them there. The liquid-liquid element of
# tests/properties/lle_hand_check.solve with ln K = KLL_A + KLL_B / T +
# KLL_C ln T + KLL_D T and KLL_B to KLL_D left at their default 1: at
# 298.15 K, ln K(BENZENE) = 1.3863 + 0.0034 + 5.6975 + 298.15 = 305.24, K
# = 3.65e132, above a K-value's upper bound 1e30, so the start has no K to
# split the feed by and both liquids stay at the type's uniform fractions.
grep -v '^fix F.KLL_[BCD]' "$files/../properties/lle_hand_check.solve" >"$dir/lle.solve"
lle_case() { # WHAT EXPECTED UNEXPECTED ARGS...: the verdict holds EXPECTED, not UNEXPECTED
  local what=$1 expected=$2 unexpected=$3; shift 3
  local out
  out=$(qz_exec solve "$@" | grep '^not converged')
  if [[ $out != *"F's phases X1 and X2 stand at one composition"*"$expected"* ]] ||
    [[ -n $unexpected && $out == *"$unexpected"* ]]; then
    echo "FAIL: $what: $out"
    fail=1
  fi
}
lle_case "no start value" \
  'F.K("BENZENE")'"'"'s equation asks for 3.6547e+132, above its upper bound 1e+30, and the start has no K-value to split the feed by: F.KLL_B("BENZENE"), F.KLL_C("BENZENE"), F.KLL_D("BENZENE") stand at their defaults; fix them to values that give F.K("BENZENE") one within its bounds' \
  "no start value" --file "$dir/lle.solve"
{ cat "$dir/lle.solve"; printf 'value F.X1("%s") 0.5\nvalue F.X2("%s") 0.5\n' BENZENE BENZENE WATER WATER; } \
  >"$dir/lle_given.solve"
lle_case "start values given" "(start the phases apart)" "no start value" \
  --file "$dir/lle_given.solve"
# The ordinary start, tried after the given one, fails for its own reason
# (the K-value above its bound), and the line that says so gives the
# phases' diagnosis once, with the ordinary start's reason beside it.
line=$(qz_exec solve --file "$dir/lle_given.solve" | grep '^stability: ')
if [ "$(grep -o 'stand at one composition' <<<"$line" | wc -l)" -ne 1 ] ||
  [[ $line != *"nor did the ordinary start (the same, but F.K(\"BENZENE\")'s equation asks for"* ]]; then
  echo "FAIL: both starts failing: $line"
  fail=1
fi
lle_case "no initialisation" \
  "(they start at their defaults, the initialisation step left out: give them start values apart, or let that step start them)" \
  "" --file "$dir/lle.solve" --no-initialise
exit $fail
