#!/usr/bin/env bash
# qzhost solve: the stability check tries a liquid from every pure member
# of the component list, whichever place it stands in. The feed of
# planted_vapour_water_feed.solve, started from a guess of all vapour that
# holds water above saturation, where the one trial that finds the phase
# to form is pure water's: with water first, in the middle and last in
# the list (the file's own order last), the check restarts from a liquid
# of mostly water and the stable answer the file derives is reached. A
# check that skipped the trial of the member in water's place would keep
# the all-vapour guess (VF 1) as converged. Called as SCRIPT QZHOST.
source "$(dirname "$0")/../common/qzhost_checks.sh"

file=planted_vapour_water_feed.solve
for order in WATER,N-HEXANE,TOLUENE N-HEXANE,WATER,TOLUENE N-HEXANE,TOLUENE,WATER; do
  out=$(qz_exec solve --file "$files/$file" --components "S=$order" --values all 2>&1)
  status=$?
  [ $status -eq 0 ] && grep -q '^converged in ' <<<"$out" ||
    { echo "FAIL: $order: exit $status, not converged"; echo "$out"; fail=1; continue; }
  grep -qE '^stability: S\.PFLASH3\(1\) is not a stable phase state: a liquid of mostly WATER would form' \
    <<<"$out" || { echo "FAIL: $order: no restart from a liquid of mostly water"; fail=1; }
  qz_values "$out" 'S.PFLASH3(1)' 1e-5 "$file, $order" VF=0.947954 LF1=0.052046 \
    'X1("WATER")=0.999767' 'Y("WATER")=0.472561'
  qz_values "$out" 'S.PFLASH3(1)' 1e-9 "$file, $order" LF2=0
done

[ $fail -eq 0 ] && echo "qzhost pure-member trials: ok"
exit $fail
