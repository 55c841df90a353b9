#!/usr/bin/env bash
# The smoothed flash basis at its default FLASHSMOOTHTOL (1e-6) solves the
# states the procedure basis solves, and agrees with it within the
# displacement the smoothing makes by design (it grows toward a phase
# boundary, up to about 1.4e-3 at one, README; within 5e-4 at the states
# here). The states are those where the smoothed answer lies off the
# exact one's bounds or starts: free water, whose one-component phase sums
# above 1, and three-phase flashes whose split starts with two phases absent.
# Each state is given as a user gives it: T, P and the feed, no start value.
source "$(dirname "$0")/../common/qzhost_checks.sh"

# problem BASIS KIND MODE T P COMPONENTS Z...: the problem file of a flash
# sub-model (KIND a type, instance F) or of a material stream (KIND
# "stream:VALIDPHASES", instance S, 100 kmol/hr) on BASIS.
problem() {
  local basis=$1 kind=$2 mode=$3 t=$4 p=$5 comps=$6; shift 6
  local names c
  IFS=, read -ra names <<<"$comps"
  if [[ $kind == stream:* ]]; then
    echo "instance S MATERIALSTREAM"
    echo "components S $comps"
    [[ $kind == *FreeWater ]] && echo "global WATERID Water"
    echo "set S.VALIDPHASES ${kind#stream:}"
    echo "set S.FLASHBASIS $basis"
    echo "fix S.FR 100"
    for c in "${names[@]}"; do
      echo "fix S.FCR(\"$c\") $(awk -v z="$1" 'BEGIN { print z * 100 }')"
      shift
    done
    echo "fix S.T $t"
    echo "fix S.P $p"
  else
    echo "instance F $kind"
    echo "components F $comps"
    [[ $kind == *W* ]] && echo "global WATERID Water"
    echo "set F.FLASHBASIS $basis"
    echo "set F.PROPMODE $mode"
    echo "set F.POLYMERPROP No"
    echo "fix F.T $t"
    echo "fix F.P $p"
    for c in "${names[@]}"; do echo "fix F.Z(\"$c\") $1"; shift; done
  fi
}

# agree KIND MODE T P COMPONENTS Z... -- NAME...: the state solved on the
# procedure basis and on the smoothed one at its default tolerance; both
# converge, and each value NAME (a path in the instance) agrees within 5e-4.
# Under the sanitizers (QZ_SWEEP=sample) every third state is solved.
states=0
agree() {
  local args=() basis first=""
  while [ "$1" != -- ]; do args+=("$1"); shift; done
  shift
  states=$((states + 1))
  if qz_sampled && [ $((states % 3)) -ne 1 ]; then return; fi
  local at="${args[0]} ${args[1]} ${args[2]} C ${args[3]} bar ${args[4]}"
  for basis in Procedure SmoothEquation; do
    problem "$basis" "${args[@]}" >"$dir/$basis.solve"
    qz_run "$dir/$basis.solve"
    if [[ $'\n'$qz_out != *$'\n''converged in '* ]]; then
      echo "FAIL: $at on $basis: not converged"; head -20 <<<"$qz_out"; fail=1; return
    fi
    if [ -z "$first" ]; then first=$qz_out; continue; fi
    qz_alike "$at" "on SmoothEquation" "$qz_out" "on Procedure" "$first" 5e-4 absolute "$@"
  done
}

# Free water present, no vapour or a vapour too: n-hexane and water (0.6,
# 0.4) at 1 bar, and benzene, toluene and water (0.3, 0.3, 0.4).
for mode in Rigorous Local; do
  for t in 20 45 60; do
    agree PROPS_FLASH2W $mode $t 1 N-HEXANE,WATER 0.6 0.4 -- \
      F.VF F.LF1 F.LF2 'F.X1("WATER")' 'F.X2("WATER")'
  done
  agree PROPS_FLASH2W $mode 70 1 BENZENE,TOLUENE,WATER 0.3 0.3 0.4 -- \
    F.VF F.LF1 F.LF2 'F.Y("WATER")' 'F.X1("BENZENE")' 'F.X2("WATER")'
done
agree stream:Vapor-Liquid-FreeWater Rigorous 20 1 BENZENE,TOLUENE,WATER 0.3 0.3 0.4 -- \
  S.VF S.LF1 S.LF2 'S.X2("WATER")'

# All vapour, both liquids absent at the split's start: the three-phase
# flash at 95 and 110 C, 1 bar, and the stream's at 0.5 bar.
for mode in Rigorous Local; do
  for t in 95 110; do
    agree PROPS_FLASH3 $mode $t 1 BENZENE,TOLUENE,WATER 0.3 0.3 0.4 -- \
      F.VF F.LF1 F.LF2 'F.Y("WATER")'
  done
done
for t in 62.85 70 90; do
  agree stream:Vapor-Liquid-Liquid Rigorous $t 0.5 BENZENE,TOLUENE,WATER 0.3 0.3 0.4 -- \
    S.VF S.LF1 S.LF2
done

# One state by hand: n-hexane and water (0.6, 0.4) at 40 C and 1 bar hold
# no vapour (p_sat 0.373 + 0.074 bar < 1). The water the organic liquid
# holds, x1_w gamma_w = 1 with a = 7.605 x 298.15 / 313.15 = 7.2406 and q
# = 1.725, is x1_w = 7.2115e-4; LF1 = 0.6 / (1 - x1_w) = 0.600433 and
# LF2 = 0.4 - LF1 x1_w = 0.399567. The smoothed relations hold each of the
# three phases at f F = tol / 4, and the equilibrium sums give each the
# same F + (its sum): the balance then makes that 1 + 3 tol / 4, so the
# free water's one fraction is X2 = 1 + 3 tol / 4 - tol / (4 LF2) =
# 1 + 1.2432e-7 at tol 1e-6, above the fraction's bound 1 by design.
problem SmoothEquation PROPS_FLASH2W Rigorous 40 1 N-HEXANE,WATER 0.6 0.4 >"$dir/hand_check.solve"
files_saved=$files
files=$dir
qz_solve F 1e-5 hand_check.solve LF1=0.600433 LF2=0.399567 'X1("WATER")=7.2115e-4'
got=$(awk '$1 == "F.X2(\"WATER\")" { print $2; exit }' <<<"$qz_out")
awk -v g="$got" 'BEGIN { d = (g - 1) / 1.2432e-7 - 1; if (d < 0) d = -d; exit !(g != "" && d <= 1e-3) }' ||
  { echo "FAIL: free water's X2(\"WATER\") '$got', expected 1 + 1.2432e-7"; fail=1; }
files=$files_saved

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "the smoothed basis at its default tolerance solved what the procedure basis solves"
