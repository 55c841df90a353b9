#!/usr/bin/env bash
# A liquid 1 of free water's kind moved into the free water's place that
# Newton takes back: the answer is the first one, the routine's, and a
# line says the move did not hold (never the move's line alone beside a
# liquid 1 that is still water). flash2w_water_liquid_kept.solve gives the
# state and its numbers.
source "$(dirname "$0")/../common/qzhost_checks.sh"

file=$files/flash2w_water_liquid_kept.solve
out=$(qz_exec solve --file "$file" --values all 2>&1); status=$?
[ $status -eq 0 ] || { echo "FAIL: exit $status"; echo "$out" | head -20; exit 1; }
value() { awk -v p="$1" '$1 == p { print $2; exit }' <<<"$out"; }
awk -v vf="$(value F.VF)" -v lf1="$(value F.LF1)" -v lf2="$(value F.LF2)" \
    -v xw="$(value 'F.X1("WATER")')" 'BEGIN {
  d = vf - 0.9878458270878346; if (d < 0) d = -d
  exit !(d <= 1e-6 && lf2 <= 1e-9 && lf1 > 0.01 && xw >= 0.99) }' ||
  { echo "FAIL: not the routine's answer (VF 0.987846, a liquid 1 of water, no free water)";
    grep -E '^  F\.(VF|LF1|LF2|X1\("WATER"\)) ' <<<"$out"; fail=1; }
if grep -q "moved into the free water's place" <<<"$out" &&
  ! grep -q 'Newton takes F back; the first answer is kept' <<<"$out"; then
  echo "FAIL: the move into the free water's place is said, its failure is not"
  grep '^stability' <<<"$out"; fail=1
fi
[ $fail -eq 0 ] && echo "qzhost free-water move: ok"
exit $fail
