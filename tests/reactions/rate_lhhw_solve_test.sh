#!/usr/bin/env bash
# qzhost solve --file for the two LHHW cases: the rate over the adsorption
# expression solves to the numbers written by hand in each file's head, with
# the guarded powers as equations and as procedure calls (within 1e-9).
set -uo pipefail
qzhost=$1
dir=$2
fail=0
check() {  # output, path, expected, tolerance
  local value
  value=$(awk -v p="$2" '$1 == p { print $2; exit }' <<<"$1")
  if [ -z "$value" ] || ! awk -v v="$value" -v e="$3" -v t="$4" \
      'BEGIN { d = v - e; if (d < 0) d = -d; exit !(d <= t) }'; then
    echo "FAIL: $2 is '$value', not $3 (within $4)"; fail=1
  fi
}
solve() {  # file, powers: the output; fails unless it exits 0 and converged
  local out status
  out=$("$qzhost" solve --file "$dir/$1" --set "H.IRXNCFGMODEL(1).POWMETHOD=$2" \
        --set "H.IRXNCFGMODEL(1).EPSPOW=0.0001" 2>&1); status=$?
  printf '%s\n' "$out"
  [ $status -eq 0 ] || { echo "FAIL: $1 $2: exit $status" >&2; return 1; }
  grep -q '^converged' <<<"$out" || { echo "FAIL: $1 $2: not converged" >&2; return 1; }
}
for powers in Standard Procedure; do
  # Molarity: KADS (1, 0.5), ADSEXPRESS (1 + 0.5 x 2)^2 = 4, RATE 3600 K 4 / 4.
  out=$(solve rate_lhhw.solve $powers) || fail=1
  check "$out" 'H.K("R1")' 0.0988937086 1e-9
  check "$out" 'H.FLASH.CONCUSER("A")' 2.0 1e-9
  check "$out" 'H.FLASH.KADS(1)' 1.0 1e-9
  check "$out" 'H.FLASH.KADS(2)' 0.5 1e-9
  check "$out" 'H.FLASH.ADSCOMPDRVFORCETERM(2,"A")' 2.0 1e-9
  check "$out" 'H.FLASH.ADSSCALE' 1.0 0
  check "$out" 'H.FLASH.ADSEXPRESS' 4.0 1e-9
  check "$out" 'H.DRVFORCETERM("R1")' 4.0 1e-9
  check "$out" 'H.KREV("R1")' 0.0 1e-12
  check "$out" 'H.RATE("R1")' 356.0173511 1e-6
  # Partial pressures in N/sqm: DRVSCALE 1e10, ADSSCALE (1 + 0.5 x 1e5)^2,
  # ADSEXPRESS (100001 / 50001)^2, RATE 3600 K 4 1e10 / 100001^2.
  out=$(solve rate_lhhw_partial_pressure.solve $powers) || fail=1
  check "$out" 'H.K("R1")' 0.0988937086 1e-9
  check "$out" 'H.FLASH.CONCUSER("A")' 200000.0 1e-6
  check "$out" 'H.FLASH.DRVSCALE' 1e10 0
  check "$out" 'H.FLASH.KADTERMSCALE(2)' 0.5 1e-9
  check "$out" 'H.FLASH.ADSSCALE' 2500100001 0
  check "$out" 'H.FLASH.ADSEXPRESS' 3.99992000200 1e-9
  check "$out" 'H.DRVFORCETERM("R1")' 4.0 1e-9
  check "$out" 'H.RATE("R1")' 1424.0409234 1e-6
done
[ $fail -eq 0 ] && echo "qzhost LHHW rates solved by hand: ok"
exit $fail
