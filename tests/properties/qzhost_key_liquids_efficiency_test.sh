#!/usr/bin/env bash
# A relabel of an element's liquids that Newton takes back: where liquid
# 1's efficiency makes whichever liquid stands there the richer in the key
# component, the answer is the first one, converged, with a line saying
# the relabel did not hold (not the relabel made again round after round
# until the iteration limit). flash3_key_liquids_efficiency.solve gives the
# state and its numbers.
source "$(dirname "$0")/../common/qzhost_checks.sh"

file=$files/flash3_key_liquids_efficiency.solve
out=$(qz_exec solve --file "$file" --values all 2>&1); status=$?
[ $status -eq 0 ] || { echo "FAIL: exit $status"; echo "$out" | grep -v '^iteration' | head -20; exit 1; }
grep -q '^converged in ' <<<"$out" || { echo "FAIL: not converged"; fail=1; }
value() { awk -v p="$1" '$1 == p { print $2; exit }' <<<"$out"; }
awk -v lf1="$(value F.LF1)" -v x1e="$(value 'F.X1("ETHANOL")')" -v x2e="$(value 'F.X2("ETHANOL")')" \
    -v x1w="$(value 'F.X1("WATER")')" 'BEGIN {
  d = lf1 - 0.573267; if (d < 0) d = -d
  e = x1w - 0.696603; if (e < 0) e = -e
  exit !(d <= 1e-5 && e <= 1e-5 && x1e > x2e) }' ||
  { echo "FAIL: not the first answer (LF1 0.573267, the watery liquid as liquid 1, the richer in ethanol)"
    grep -E '^  F\.(LF1|LF2|X1|X2)' <<<"$out"; fail=1; }
[ "$(grep -c 'its liquids relabelled by its LIQIDMETHOD' <<<"$out")" -eq 1 ] ||
  { echo "FAIL: the relabel is not made once"; grep '^stability' <<<"$out"; fail=1; }
grep -qE '^stability: with its liquids relabelled: Newton takes F back; the first answer is kept \(the trial took [1-9][0-9]* iterations?\)$' \
  <<<"$out" || { echo "FAIL: no line says the relabel did not hold"; grep '^stability' <<<"$out"; fail=1; }
[ $fail -eq 0 ] && echo "qzhost key liquids with an efficiency: ok"
exit $fail
