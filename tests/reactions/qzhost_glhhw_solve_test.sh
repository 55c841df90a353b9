#!/usr/bin/env bash
# qzhost solve --file: the generalised LHHW rate through the adsorption model
# of its class (rate_glhhw.solve) and the adsorption model alone in
# partial pressures (rate_glhhw_class.solve) solve to the numbers written by
# hand in the files' heads, with the guarded powers as equations and as
# procedure calls (within 1e-9).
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
solve() {  # file, power method
  local out status
  out=$("$qzhost" solve --file "$dir/$1" --set "H.IRXNCFGMODEL(1).POWMETHOD=$2" \
        --set "H.IRXNCFGMODEL(1).EPSPOW=0.0001" 2>&1); status=$?
  [ $status -eq 0 ] || { echo "FAIL: $1, $2: exit $status"; fail=1; }
  grep -q '^converged' <<<"$out" || { echo "FAIL: $1, $2: not converged"; fail=1; }
  printf '%s' "$out"
}
for powers in Standard Procedure; do
  out=$(solve rate_glhhw.solve $powers)
  m='H.CLSDIST(1).GLHHW(1)'
  check "$out" 'H.K("R1")' 0.0988937086 1e-9
  check "$out" 'H.DRVFORCETERM("R1")' 4.0 1e-9
  check "$out" 'H.KREV("R1")' 0.0 1e-12
  check "$out" "$m.ADSSCALE" 1.0 0
  check "$out" "$m.KADS(1)" 1.0 1e-9
  check "$out" "$m.KADS(2)" 0.5 1e-9
  check "$out" "$m.ADSEXPRESS" 4.0 1e-9
  # 3600 x 0.0988937086 x 4 / 4
  check "$out" 'H.RATE("R1")' 356.0173510 1e-6

  out=$(solve rate_glhhw_class.solve $powers)
  check "$out" 'H.FLASH.KADTERMSCALE(2)' 0.5 1e-12
  check "$out" 'H.FLASH.ADSSCALE' 2500100001 1e-3
  check "$out" 'H.FLASH.CONCUSER("A")' 200000 1e-6
  # (100001 / 50001)^2
  check "$out" 'H.FLASH.ADSEXPRESS' 3.999920002 1e-9
done
[ $fail -eq 0 ] && echo "qzhost generalised LHHW rate and adsorption model solved by hand: ok"
exit $fail
