#!/usr/bin/env bash
# Every flash basis solves what the others solve: each state below solved
# by qzhost on the procedure bases and on the equation bases (the smoothed
# one at FLASHSMOOTHTOL 1e-14, where the smoothing displaces nothing of
# note), every value agreeing within 1e-6; and a routine's failure told by
# its reason, never as a success.
source "$(dirname "$0")/../common/qzhost_checks.sh"

# bases FILE NAME... -- BASIS...: FILE solved on each BASIS (set
# F.FLASHBASIS), each value F.NAME within 1e-6 of the first basis's
# (relative above 1, absolute below).
bases() {
  local file=$1; shift
  local names=()
  while [ "$1" != -- ]; do names+=("$1"); shift; done
  shift
  local first="" firstBasis=$1 basis out name want got
  for basis in "$@"; do
    sed -e "s/^set F.FLASHBASIS .*/set F.FLASHBASIS $basis/" "$files/$file" >"$dir/$basis.solve"
    [ "$basis" = SmoothEquation ] && echo "set F.FLASHSMOOTHTOL 1e-14" >>"$dir/$basis.solve"
    out=$(qz_exec solve --file "$dir/$basis.solve" --values all 2>&1)
    if ! grep -q '^converged in ' <<<"$out"; then
      echo "FAIL: $file on $basis: not converged"; echo "$out"; fail=1; continue
    fi
    grep -q 'success (flag 0)' <<<"$out" && { echo "FAIL: $file on $basis: a success told as a failure"; fail=1; }
    if [ -z "$first" ]; then first=$out; continue; fi
    for name in "${names[@]}"; do
      want=$(awk -v n="F.$name" '$1 == n { print $2; exit }' <<<"$first")
      got=$(awk -v n="F.$name" '$1 == n { print $2; exit }' <<<"$out")
      if [ -z "$got" ] || [ -z "$want" ] || ! awk -v g="$got" -v w="$want" \
          'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w; if (s < 1) s = 1; exit !(d / s <= 1e-6) }'; then
        echo "FAIL: $file: $name on $basis '$got', on $firstBasis '$want'"; fail=1
      fi
    done
  done
}

# Toluene, methanol and water at 55 C, 1 bar: two liquids, no vapour.
bases flash3_alcohol_water.solve VF LF1 LF2 'X1("TOLUENE")' 'X1("METHANOL")' 'X1("WATER")' \
  'X2("TOLUENE")' 'X2("METHANOL")' 'X2("WATER")' H -- Procedure Equation SmoothEquation

# Benzene, toluene and water (0.3, 0.3, 0.4) at 59.4 C and 0.5 bar with
# free water, three phases.
sed -e 's/^fix F.T 60$/fix F.T 59.4/' "$files/flash2w_three_phases.solve" >"$dir/water.solve"
files_saved=$files
files=$dir
bases water.solve VF LF2 H 'X1("BENZENE")' 'X1("WATER")' 'Y("WATER")' -- \
  Procedure ProcedurePH Equation SmoothEquation
files=$files_saved

# A start value of a local parameter set's name, even one that names no
# set, is set aside: the set is the one its routine fits at the start.
qz_expect 0 "solve --file '$files/flash2_local.solve' --value F.DSID=5" \
  '^converged in 0 iterations'

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "every basis solved what the others solve"
