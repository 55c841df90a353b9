#!/usr/bin/env bash
# A solve that stalls from a start given says why: the stalls of the
# fixtures (stall_*.solve, each head says how its start stalls) are no
# step along the Newton direction reducing the residuals, where a flash
# factor stands at its bound and the factorised step takes it past by its
# own rounding alone (hundreds to thousands of ulps, above the 64 a
# bound's margin allowed). Naming that factor as held would blame a bound
# the step does not need; the solve either says the real cause before it
# starts the elements again, or converges from the start given. Either
# way the problem is solved.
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
exit $fail
