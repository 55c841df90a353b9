#!/usr/bin/env bash
# A free-water flash started as one wet liquid whose organics would form a
# liquid of their own: the restart places that liquid beside the free water
# and Newton reaches the routine's answer from there, with one line for the
# restart and none for a fall back to the ordinary start.
# flash2w_wet_liquid_restart.solve gives the state and its numbers.
source "$(dirname "$0")/../common/qzhost_checks.sh"

file=flash2w_wet_liquid_restart.solve
qz_solve F 1e-6 "$file" LF1=0.0050141385 LF2=0.994986 'X1("BENZENE")=0.598308' \
  'X1("WATER")=0.0028197354' 'X2("WATER")=1'
lines=$(grep '^stability' <<<"$qz_out")
[ "$lines" == 'stability: F is not a stable phase state: a liquid of mostly TOLUENE would form (tangent-plane distance -14.3); started again with it' ] ||
  { echo "FAIL: $file: not the restart alone"; echo "$lines"; fail=1; }
[ $fail -eq 0 ] && echo "qzhost wet liquid restart: ok"
exit $fail
