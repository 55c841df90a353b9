#!/usr/bin/env bash
# qzhost solve: a flash answer is called converged only where it is stable.
# The three-phase stream of tests/streams/three_phase_water_feed.solve,
# whose all-vapour answer holds water above saturation, at 76..81 C: the
# vapour and an aqueous liquid (liquid 1, liquid 2 absent), VF as the
# procedure basis's three-phase flash gives it (qzhost --call PFLASH3
# --components N-HEXANE,TOLUENE,WATER T 1 0.3,0.2,0.5 FULL; the file works
# 80 C by hand). Then the bare three-phase flash, on the equation and
# smoothed bases, plain and entropy forms: n-hexane/water 0.6/0.4 at
# 68.51 C and benzene/water 0.5/0.5 at 75.16 C, 1 bar, where the all-vapour
# answer holds water above saturation too; VF again the procedure basis's
# (the smoothed basis within 1e-5: its smoothing keeps the absent liquid at
# a fraction of 3e-7). The electrolyte flash and the liquid over free water
# below. Under the sanitizers (QZ_SWEEP=sample) the first and the last
# temperature of the stream and row of the bare flashes. Called as SCRIPT
# QZHOST TESTS (the tests folder).
set -uo pipefail
files=$2/streams
source "$(dirname "$0")/../common/qzhost_checks.sh"

# T | VF
while read -r t vf; do
  solve_options=(--fix "S.T=$t")
  qz_solve S 1e-6 three_phase_water_feed.solve "VF=$vf" \
    "LF1=$(awk -v v="$vf" 'BEGIN { printf "%.8f", 1 - v }')" "LF2=0"
done < <(qz_pick_lines <<'TABLE'
76 0.83453755
77 0.85890647
78 0.88568678
79 0.91522872
80 0.94795381
81 0.98437404
TABLE
)

# TYPE BASIS | components | T | Z | VF | tolerance
while read -r type basis components t z1 z2 vf tolerance; do
  first=${components%,*}; second=${components#*,}
  out=$(qz_exec solve --instance "F=$type" --components "F=$components" \
        --set F.FLASHBASIS="$basis" --set F.PROPMODE=Rigorous --set F.POLYMERPROP=No \
        --fix F.T="$t" --fix F.P=1 --fix "F.Z(\"$first\")=$z1" --fix "F.Z(\"$second\")=$z2" \
        --values all 2>&1)
  status=$?
  [ $status -eq 0 ] || { echo "FAIL: $type $basis $components: exit $status"; echo "$out"; fail=1; continue; }
  [[ $'\n'$out == *$'\n''converged in '* ]] || { echo "FAIL: $type $basis $components: not converged"; fail=1; }
  qz_values "$out" F "$tolerance" "$type $basis $components" "VF=$vf"
done < <(qz_pick_lines <<'TABLE'
PROPS_FLASH3      Equation       N-HEXANE,WATER 68.51 0.6 0.4 0.846692 1e-6
PROPS_FLASH3      Equation       BENZENE,WATER  75.16 0.5 0.5 0.815220 1e-6
PROPS_FLASH3_ENTR Equation       N-HEXANE,WATER 68.51 0.6 0.4 0.846692 1e-6
PROPS_FLASH3_ENTR Equation       BENZENE,WATER  75.16 0.5 0.5 0.815220 1e-6
PROPS_FLASH3      SmoothEquation N-HEXANE,WATER 68.51 0.6 0.4 0.846692 1e-5
PROPS_FLASH3      SmoothEquation BENZENE,WATER  75.16 0.5 0.5 0.815220 1e-5
PROPS_FLASH3_ENTR SmoothEquation N-HEXANE,WATER 68.51 0.6 0.4 0.846692 1e-5
PROPS_FLASH3_ENTR SmoothEquation BENZENE,WATER  75.16 0.5 0.5 0.815220 1e-5
TABLE
)

# The electrolyte flash on the smoothed basis, n-hexane/water 0.6/0.4 at
# 68.51 C and 1 bar without reactions, from no start values: its all-vapour
# answer holds water above saturation too; VF again the procedure basis's.
printf '%s\n' 'structure HW CHEMISTRY' 'components HW N-HEXANE,WATER' 'set HW.NRXN ""' \
  'set HW.NSRXN ""' 'set HW.ESCALE 1.0' 'set HW.STOL 0.001' 'instance F PROPS_EFLASH' \
  'components F N-HEXANE,WATER' 'set F.CHEMISTRYNAME HW' 'set F.VALIDPHASES Vapor-Liquid' \
  'set F.MATERIALBALANCE Yes' 'set F.FLASHBASIS SmoothEquation' 'fix F.T 68.51' 'fix F.P 1' \
  'fix F.ZF("N-HEXANE") 0.6' 'fix F.ZF("WATER") 0.4' >"$dir/eflash_vapour.solve"
solve_options=()
files=$dir qz_solve F 1e-5 eflash_vapour.solve VF=0.846692

# The liquid over free water, benzene/water 0.005/0.995 at 25 C and 1 bar,
# started as one liquid (LF1 1, no free water, as a user might): that
# liquid holds the benzene far above its solubility. The stable answer:
# the organic liquid saturated with water (x1w 0.0030009,
# tests/properties/lwe_hand_check.solve) beside free water, LF1 = 0.005 /
# (1 - 0.0030009).
out=$(qz_exec solve --instance F=PROPS_LWE --components F=BENZENE,WATER \
      --set F.FLASHBASIS=Equation --set F.PROPMODE=Rigorous --set F.POLYMERPROP=No \
      --fix F.T=25 --fix F.P=1 --fix 'F.Z("BENZENE")=0.005' --fix 'F.Z("WATER")=0.995' \
      --value F.LF1=1 --value F.LF2=0 --value 'F.X1("BENZENE")=0.005' \
      --value 'F.X1("WATER")=0.995' --values all 2>&1)
status=$?
[ $status -eq 0 ] || { echo "FAIL: PROPS_LWE: exit $status"; echo "$out"; fail=1; }
grep -q '^converged in ' <<<"$out" || { echo "FAIL: PROPS_LWE: not converged"; fail=1; }
qz_values "$out" F 1e-5 PROPS_LWE 'X1("WATER")=0.0030009' 'LF1=0.0050150' 'LF2=0.9949850'

# The free-water flash, n-pentane/ethanol/water 0.3/0.3/0.4: its one
# liquid of its own beside free water. At 50 C and 1 bar the first answer
# (vapour, an organic liquid, free water) leaves room for a liquid of
# ethanol and water, which takes the organic liquid's place: said in a
# line, and the answer is the procedure basis's. At 75 C and 3 bar that
# liquid in the organic liquid's place would leave the organic liquid to
# form beside it: the first answer is kept, said in a line, and is the
# procedure basis's too.
# T | P | the stability lines (a pattern each, in order)
while IFS='|' read -r t p lines; do
  run() {
    qz_exec solve --instance F=PROPS_FLASH2W --components F=N-PENTANE,ETHANOL,WATER \
      --set F.FLASHBASIS="$1" --set F.PROPMODE=Rigorous --set F.POLYMERPROP=No \
      --fix F.T="$t" --fix F.P="$p" --fix 'F.Z("N-PENTANE")=0.3' --fix 'F.Z("ETHANOL")=0.3' \
      --fix 'F.Z("WATER")=0.4' --values all 2>&1
  }
  out=$(run Equation)
  status=$?
  ref=$(run Procedure)
  [ $status -eq 0 ] || { echo "FAIL: PROPS_FLASH2W $t C: exit $status"; echo "$out"; fail=1; continue; }
  said=$(grep '^stability: ' <<<"$out" | sed 's/^stability: //' | paste -sd'|')
  [[ "$said" == $lines ]] || { echo "FAIL: PROPS_FLASH2W $t C: stability lines: $said"; fail=1; }
  for member in VF LF1 LF2; do
    v=$(awk -v m="F.$member" '$1 == m { print $2; exit }' <<<"$ref")
    qz_values "$out" F 1e-6 "PROPS_FLASH2W $t C" "$member=$v"
  done
done <<'TABLE'
50|1|F is not a stable phase state: a liquid of mostly WATER would form (tangent-plane distance -0.52*); started again with it
75|3|F is not a stable phase state: a liquid of mostly WATER would form (*); started again with it|with that liquid in its place, F is not a stable phase state: a liquid of mostly N-PENTANE would form (*): the liquids would stand side by side, which F cannot hold; the first answer is kept
TABLE

# A user's start values are starts too: from each, the answer of the
# ordinary start (the same problem without them), which the procedure
# basis gives too, labels and all; never a first answer kept after a
# restart that did not converge. Each case: a name, the members compared,
# the problem's statements (';' between them) and the start values.
#  - the liquid over free water with an "organic" liquid of 60% water and
#    every phase present: benzene in it far above its solubility;
#  - the free-water stream from the ordinary start (no start values),
#    whose first answer is unstable against a liquid of water and ethanol
#    in its organic liquid's place: the stream's restart converges as the
#    bare element's does;
#  - the two-phase stream started on a liquid of water: the one liquid the
#    element holds may be either, and the ordinary start's stands;
#  - the three-phase flash started with its liquids swapped: liquid 2 is
#    the denser (water), whatever the start.
# name | instance | members | statements | start values
while IFS='|' read -r name inst members statements starts; do
  IFS=';' read -ra lines <<<"$statements"
  printf '%s\n' "${lines[@]}" >"$dir/$name.solve"
  IFS=';' read -ra given <<<"$starts"
  { printf '%s\n' "${lines[@]}"; [ -z "$starts" ] || printf 'value %s\n' "${given[@]}"; } \
    >"$dir/$name-started.solve"
  sed 's/FLASHBASIS Equation/FLASHBASIS Procedure/' "$dir/$name.solve" >"$dir/$name-procedure.solve"
  ref=$(qz_exec solve --file "$dir/$name.solve" --values all 2>&1)
  proc=$(qz_exec solve --file "$dir/$name-procedure.solve" --values all 2>&1)
  out=$(qz_exec solve --file "$dir/$name-started.solve" --values all 2>&1)
  status=$?
  if grep -q 'does not converge (.*); the first answer is kept' <<<"$out"; then
    echo "FAIL: $name: a first answer kept after a restart that did not converge"; fail=1
  fi
  [ $status -eq 0 ] || { echo "FAIL: $name: exit $status"; echo "$out"; fail=1; continue; }
  for member in $members; do
    v=$(awk -v m="$inst.$member" '$1 == m { print $2; exit }' <<<"$ref")
    p=$(awk -v m="$inst.$member" '$1 == m { print $2; exit }' <<<"$proc")
    for run in "procedure basis:$p" "from the start values:$(awk -v m="$inst.$member" \
        '$1 == m { print $2; exit }' <<<"$out")"; do
      # Within 1e-6 of max(1, |value|): a fraction of 0 may read 1e-16.
      awk -v g="${run##*:}" -v w="$v" 'BEGIN { d = g - w; if (d < 0) d = -d;
          s = w < 0 ? -w : w; if (s < 1) s = 1; exit !(g != "" && d / s <= 1e-6) }' ||
        { echo "FAIL: $name ($member, ${run%%:*}): '${run##*:}', the ordinary start's $v"; fail=1; }
    done
  done
done <<'TABLE'
lwe-wet-start|F|LF1 LF2 X1("BENZENE") X1("WATER")|instance F PROPS_LWE;components F BENZENE,WATER;set F.FLASHBASIS Equation;set F.PROPMODE Rigorous;fix F.T 18.3;fix F.P 0.93;fix F.Z("BENZENE") 0.07;fix F.Z("WATER") 0.93|F.X1("BENZENE") 0.4;F.X1("WATER") 0.6;F.X2("BENZENE") 0.15;F.X2("WATER") 0.85;F.LF1 0.7;F.LF2 0.8
vlw-stream|S.PFLASH2W(1)|VF LF1 LF2 X1("WATER") X1("ETHANOL")|instance S MATERIALSTREAM;components S WATER,N-BUTANE,ETHANOL;set S.VALIDPHASES Vapor-Liquid-FreeWater;set S.FLASHBASIS Equation;fix S.FR 100;fix S.FCR("WATER") 54;fix S.FCR("N-BUTANE") 30;fix S.FCR("ETHANOL") 16;fix S.T 21;fix S.P 1.45|
vl-water-start|S.PFLASH2(1)|VF X("BENZENE") X("WATER")|instance S MATERIALSTREAM;components S BENZENE,WATER,TOLUENE;set S.VALIDPHASES Vapor-Liquid;set S.FLASHBASIS Equation;fix S.FR 100;fix S.FCR("BENZENE") 60;fix S.FCR("WATER") 19;fix S.FCR("TOLUENE") 21;fix S.T 27;fix S.P 0.24|S.PFLASH2(1).X("WATER") 1;S.PFLASH2(1).X("BENZENE") 0;S.PFLASH2(1).X("TOLUENE") 0;S.PFLASH2(1).VF 0.05;S.PFLASH2(1).LF 0.9
vll-swapped|F|VF LF1 LF2 X1("N-HEPTANE") X2("WATER")|instance F PROPS_FLASH3;components F N-HEPTANE,WATER;set F.FLASHBASIS Equation;set F.PROPMODE Rigorous;fix F.T 55;fix F.P 1;fix F.Z("N-HEPTANE") 0.1;fix F.Z("WATER") 0.9|F.X1("N-HEPTANE") 0.0000015;F.X1("WATER") 0.9999985;F.X2("N-HEPTANE") 0.9989;F.X2("WATER") 0.0011;F.LF1 0.9;F.LF2 0.1;F.VF 0
TABLE

# The free-water flash at a fixed vapour fraction with P free, where three
# answers have it at one T, each unstable only against a liquid that would
# take its organic liquid's place: the state the PT form gives at its own T
# and P (the file's head), on every basis and mode (the equation basis's
# under the sanitizers).
files=$2/properties
for basis in Equation SmoothEquation Procedure ProcedureTV; do
  qz_sampled && [ "$basis" != Equation ] && continue
  for mode in Rigorous Local; do
    solve_options=(--set "F.FLASHBASIS=$basis" --set "F.PROPMODE=$mode")
    qz_solve F 1e-5 flash2w_fixed_fraction_pressure.solve P=20 VF=0.5 LF1=0.260973 LF2=0.239027 \
      'X1("TOLUENE")=0.487917'
  done
done
solve_options=()
# The same as a stream with free water.
files=$2/streams
qz_solve 'S.PFLASH2W(1)' 1e-5 free_water_fixed_fraction_pressure.solve P=20 VF=0.5 LF1=0.260973 \
  LF2=0.239027 'X1("TOLUENE")=0.487917'

# A trial put back leaves the kept answer's verdict: propane/water at
# -160 C stands at once (iteration 0, its first residual 2.4e-16), its
# trial with a liquid in its liquid's place takes Newton iterations and is
# put back. The verdict counts the kept answer's (0, as in --json), the
# trial's line how many the trial took.
out=$(qz_exec solve --file "$files/one_liquid_cold_trace_water.solve" 2>&1)
doc=$(qz_exec solve --file "$files/one_liquid_cold_trace_water.solve" --json 2>/dev/null)
qz_has "$out" '^converged in 0 iterations: ' &&
  qz_has "$out" '^stability: with that liquid in its place, .*; the first answer is kept \(the trial took [1-9][0-9]* iterations?\)$' &&
  python3 -c 'import json, sys; assert json.loads(sys.argv[1])["iterations"] == 0' "$doc" ||
  { echo "FAIL: a trial put back counted in the verdict"; grep -v '^  ' <<<"$out"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost flash stability: ok"
exit $fail
