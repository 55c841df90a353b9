#!/usr/bin/env bash
# qzhost solve --file rate_powerlaw.solve: the power-law rate of the worked
# example solves to the numbers written by hand in the file's head, with the
# guarded power as equations and as procedure calls (within 1e-9).
set -uo pipefail
qzhost=$1
file=$2
fail=0
source "$(dirname "$0")/../common/qzhost_checks.sh"
check() {  # output, path, expected, tolerance
  local value
  value=$(awk -v p="$2" '$1 == p { print $2; exit }' <<<"$1")
  if [ -z "$value" ] || ! awk -v v="$value" -v e="$3" -v t="$4" \
      'BEGIN { d = v - e; if (d < 0) d = -d; exit !(d <= t) }'; then
    echo "FAIL: $2 is '$value', not $3 (within $4)"; fail=1
  fi
}
for powers in Standard Procedure; do
  out=$(qz_exec solve --values all --file "$file" --set "H.IRXNCFGMODEL(1).POWMETHOD=$powers" \
        --set "H.IRXNCFGMODEL(1).EPSPOW=0.0001" 2>&1); status=$?
  [ $status -eq 0 ] || { echo "FAIL: $powers: exit $status"; fail=1; }
  grep -q '^converged' <<<"$out" || { echo "FAIL: $powers: not converged"; fail=1; }
  check "$out" 'H.K("R1")' 0.0988937086 1e-9
  check "$out" 'H.FLASH.CONCUSER("BENZENE")' 2.0 1e-9
  check "$out" 'H.FLASH.COMPDRVFORCETERM("BENZENE")' 4.0 1e-9
  check "$out" 'H.DRVFORCETERM("R1")' 4.0 1e-9
  check "$out" 'H.KREV("R1")' 0.0 1e-12
  check "$out" 'H.RATE("R1")' 1424.069404 1e-6
done
[ $fail -eq 0 ] && echo "qzhost power-law rate solved by hand: ok"
exit $fail
