#!/usr/bin/env bash
# qzhost solve's verdicts on problems whose answers are known: a solution
# only once the unknowns settle, a point where the equations leave an
# unknown free named with what to fix instead, and a problem without
# equations. Called as SCRIPT QZHOST TESTS (the tests folder).
set -uo pipefail
tests=$2
source "$(dirname "$0")/../common/qzhost_checks.sh"

# Benzene/toluene 30/70 at 2 bar with T free, as a user writes it; the
# last line fixes the phase split. Raoult's law with the routines' Antoine
# constants (mmHg, C; benzene 6.90565, 1211.033, 220.790; toluene 6.95464,
# 1344.8, 219.482): the components boil at 2 bar (1500.1 mmHg) at 103.9 C
# and 136.4 C; the bubble point solves 0.3 p_B + 0.7 p_T = 2 bar, T =
# 123.7755 C; the dew point 2 (0.3 / p_B + 0.7 / p_T) = 1, T = 129.1860 C.
# VF 0 or 1 leaves the absent phase's factor free (any T below the bubble
# point is a liquid at VF 0); VFR, which continues VF below 0 and above 1
# through the factors, pins it. A start at the lighter component's boiling
# point for the bubble point and at the heavier one's for the dew point.
stream() {  # FILE SPEC START: the stream fixed by SPEC ("S.VF 0"), T started at START
  {
    echo "instance S MATERIALSTREAM"
    echo "components S BENZENE,TOLUENE"
    echo "set S.VALIDPHASES Vapor-Liquid"
    echo "fix S.FR 100"
    echo "fix S.FCR(\"BENZENE\") 30"
    echo "fix S.FCR(\"TOLUENE\") 70"
    echo "fix S.P 2"
    echo "free S.T"
    echo "fix $2"
    [ -n "$3" ] && echo "value S.T $3"
  } >"$dir/$1"
}
stream vf0.solve "S.VF 0" ""
stream vf1.solve "S.VF 1" 136.4
stream vfr0.solve "S.VFR 0" 103.9
stream vfr1.solve "S.VFR 1" 136.4
# The hand check's flash with T free: VF 0.5 sets it.
grep -v '^fix F.T ' "$tests/properties/flash2_hand_check.solve" >"$dir/flash_t.solve"

# The table: ARGS | EXIT | VERDICT (a line's pattern) | NAME=VALUE ... (a
# value of --values all within 1e-6 relative; NAME=ln:OTHER: NAME is ln
# of OTHER's value within 1e-9 relative).
rows=(
  # The water dissociation constant on the mole-fraction scale: its head
  # derives ln K = -40.258347; LNKEQ holds ln KEQ once Newton settles.
  "--file $tests/reactions/keq_electrolyte.solve | 0 | ^converged in |
   H.LNKEQ(\"R1\")=-40.258347 H.LNKEQ(\"R1\")=ln:H.KEQ(\"R1\")"
  "--file $tests/reactions/rate_equil_electrolyte.solve | 0 | ^converged in |
   H.LNKEQ(\"R1\")=-40.258347 H.LNKEQ(\"R1\")=ln:H.KEQ(\"R1\")"
  # VFR pins the bubble and dew points.
  "--file $dir/vfr0.solve | 0 | ^converged in | S.T=123.7755 S.VF=0"
  "--file $dir/vfr1.solve | 0 | ^converged in | S.T=129.1860 S.VF=1"
  # VF 0 and 1 reach the same points but leave the absent phase's factor free.
  "--file $dir/vf0.solve | 1 |
   ^not converged: the residuals vanish but the equations do not determine S\.PFLASH2\(1\)\.VFACTOR \(|
   S.T=123.7755"
  "--file $dir/vf1.solve | 1 |
   ^not converged: the residuals vanish but the equations do not determine S\.PFLASH2\(1\)\.LFACTOR \(|
   S.T=129.1860"
  # Bounds. The hand check's flash at VF 0.5 (z = 0.5, 0.5): Rachford-Rice,
  # 0.5 (K_B - 1) / (1 + 0.5 (K_B - 1)) + 0.5 (K_T - 1) / (1 + 0.5 (K_T - 1))
  # = 0, gives K_B K_T = 1, so p_B p_T = P^2 with P = 1 bar = 750.062 mmHg:
  # log10 p_B + log10 p_T = 2 log10 750.062 at T = 95.0417 C. Above a T_MAX
  # of 94.9 it is no solution, whether T starts below it or at the answer,
  # and T is kept at the bound.
  "--file $dir/flash_t.solve --fix F.VF=0.5 --global T_MAX=94.9 | 1 |
   ^not converged: the Newton step takes F\.T to 95\.04[0-9]*, above its upper bound 94\.9, where it is held |
   F.T=94.9"
  "--file $dir/flash_t.solve --fix F.VF=0.5 --global T_MAX=94.9 --value F.T=95.0417 | 1 |
   ^not converged: the Newton step takes F\.T to 95\.04[0-9]*, above its upper bound 94\.9, where it is held |
   F.T=94.9"
  # The stream's flash at 1 bar, the stream's P, below a P_MIN of 2.
  "--file $tests/streams/two_phase_feed.solve --global P_MIN=2 | 1 |
   ^not converged: .*the Newton step takes S\.PFLASH2\(1\)\.P to 1, below its lower bound 2, where it is held |
   S.PFLASH2(1).P=2"
  # The feed with no flow at all: its composition is 0 / 0, nothing to
  # split, and the verdict says so and what to write.
  "--file $tests/streams/two_phase_feed.solve --fix S.FR=0 --fix S.FCR(\"BENZENE\")=0
   --fix S.FCR(\"TOLUENE\")=0 | 1 |
   ^not converged: .*S's feed is empty \(S\.FR fixed at 0\): .*give the stream a flow \(fix S\.FR above 0 |"
  # A converged answer with K-values held at their lower bound 1e-14 where
  # their equations ask for about 1e-33 (the file derives them) says which,
  # on the procedure basis and its PV form alike.
  "--file $tests/properties/flash2w_k_floor.solve | 0 |
   ^held at a bound: F\.K1\(\"WATER\"\), F\.K1\(\"BENZENE\"\), F\.K1W and F\.K2W at their lower bound 1e-14, their equations asking for less |
   F.T=-187.143550 F.K1W=1e-14 F.LF2=0.198271"
  "--file $tests/properties/flash2w_k_floor.solve --set F.FLASHBASIS=ProcedurePV | 0 |
   ^held at a bound: F\.K1\(\"WATER\"\), F\.K1\(\"BENZENE\"\), F\.K1W and F\.K2W at their lower bound 1e-14, their equations asking for less |
   F.T=-187.143550 F.K1W=1e-14 F.LF2=0.198271"
  # The equation bases hold the phases through those K-values, which cannot
  # stand at 1e-33: no state there, and the line says why and what holds it.
  "--file $tests/properties/flash2w_k_floor.solve --set F.FLASHBASIS=Equation | 1 |
   ^F\.K1\(\"WATER\"\), .*F\.K2W stand at their lower bound 1e-14, their equations asking for less .*: F.s FLASHBASIS \"Equation\" holds its phases through the K-values, .*take FLASHBASIS \"Procedure\" |"
  "--file $tests/properties/flash2w_k_floor.solve --set F.FLASHBASIS=SmoothEquation | 1 |
   ^F\.K1\(\"WATER\"\), .*F\.K2W stand at their lower bound 1e-14, .*FLASHBASIS \"SmoothEquation\" holds its phases through the K-values, .*take FLASHBASIS \"Procedure\" |"
  # Bounds that cross, of a free variable, and a fixed value outside a
  # bound that a global sets (the stream's default 25 C, the flash's
  # 95 C from its file) are refused.
  "--file $dir/flash_t.solve --fix F.VF=0.5 --global T_MIN=20000 | 2 |
   ^qzhost: --global: F\.T's bounds cross \(lower 20000\.0 above upper 9726\.85\): no value lies within them; give it a lower bound at most its upper one$ |"
  "--instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE --global T_MIN=100 | 2 |
   ^qzhost: --global: S\.T is fixed at 25\.0, below its lower bound 100\.0 \(S\.T fixed by assignment [0-9]+ of S\): write fix S\.T with a value from 100\.0 to 9726\.85$ |"
  "--file $tests/properties/flash2_hand_check.solve --global T_MAX=90 | 2 |
   ^qzhost: .*flash2_hand_check\.solve:[0-9]+: 95 is above F\.T's upper bound 90\.0$ |"
  # Types that register no equation.
  "--instance X=PROPS_ENTR | 1 | ^nothing to solve: the problem registers no equation$ |"
  "--instance X=CALCKEQ | 1 | ^nothing to solve: the problem registers no equation$ |"
)
for row in "${rows[@]}"; do
  IFS='|' read -r args status verdict values <<<"$(tr '\n' ' ' <<<"$row")"
  read -r -a words <<<"$args"
  args=${words[*]}
  status=${status// /}
  verdict=$(sed 's/^ *//; s/ *$//' <<<"$verdict")
  out=$(qz_exec solve "${words[@]}" --values all 2>&1); got=$?
  if [ "$got" -ne "$status" ] || ! grep -qE -- "$verdict" <<<"$out"; then
    echo "FAIL: solve $args: exit $got (expected $status), no line matches '$verdict'"
    echo "$out" | head -40; fail=1; continue
  fi
  value() { awk -v n="$1" '$1 == n { print $2; exit }' <<<"$out"; }
  for pair in $values; do
    name=${pair%%=*}; want=${pair#*=}; got=$(value "$name"); tolerance=1e-6
    if [[ $want == ln:* ]]; then
      want=$(awk -v k="$(value "${want#ln:}")" 'BEGIN { printf "%.17g", log(k) }'); tolerance=1e-9
    fi
    if [ -z "$got" ] || ! awk -v g="$got" -v w="$want" -v t="$tolerance" \
        'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w; if (s == 0) s = 1; exit !(d / s <= t) }'; then
      echo "FAIL: solve $args: $name = '$got', expected $want (within $tolerance)"; fail=1
    fi
  done
done

# What the equations leave free, in at most five lines up to the stream
# table: the unknown, and to fix VFR in place of VF with the equation that
# then sets it.
out=$(qz_exec solve --file "$dir/vf0.solve" 2>&1)
verdict=$(sed -n '/^not converged/,/^streams/p' <<<"$out" | sed '$d')
[ "$(wc -l <<<"$verdict")" -le 5 ] || { echo "FAIL: VF 0: more than five lines"; echo "$verdict"; fail=1; }
for pattern in '^fix S\.VFR in place of S\.VF: S\.PFLASH2\(1\)\.Required_VF then sets S\.PFLASH2\(1\)\.VFACTOR ' \
    '^  S\.PFLASH2\(1\)\.Required_VF: VFR = VF - VFACTOR \+ LFACTOR$'; do
  grep -qE -- "$pattern" <<<"$verdict" || { echo "FAIL: VF 0: no line matches '$pattern'"; echo "$verdict"; fail=1; }
done
# Nothing to solve: no iteration, and the same in JSON.
out=$(qz_exec solve --instance X=PROPS_ENTR 2>&1)
! grep -q '^iteration' <<<"$out" || { echo "FAIL: an iteration of nothing"; echo "$out"; fail=1; }
out=$(qz_exec solve --instance X=PROPS_ENTR --json); got=$?
[ $got -eq 1 ] && python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["status"] == "nothing to solve" and not r["converged"], r["status"]' <<<"$out" ||
  { echo "FAIL: nothing to solve --json (exit $got)"; echo "$out" | head; fail=1; }
out=$(qz_exec solve --file "$dir/vf0.solve" --json)
python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["hint"].startswith("fix S.VFR in place of S.VF: "), r["hint"]' <<<"$out" ||
  { echo "FAIL: VF 0 --json: no hint"; fail=1; }

# A start given where no state exists (an empty feed, X given a start):
# the ordinary start fails as the given one does, and the line that says
# so gives their reason once.
printf '%s\n' 'instance S MATERIALSTREAM' 'components S BENZENE,TOLUENE' \
  'set S.VALIDPHASES Vapor-Liquid' 'fix S.FR 0' 'fix S.FCR("BENZENE") 0' 'fix S.FCR("TOLUENE") 0' \
  'fix S.T 90' 'fix S.P 1' 'value S.PFLASH2(1).X("BENZENE") 0.5' >"$dir/empty_given.solve"
out=$(qz_exec solve --file "$dir/empty_given.solve" 2>&1)
line=$(grep '^stability: ' <<<"$out")
[ "$(grep -o "S's feed is empty" <<<"$line" | wc -l)" -eq 1 ] &&
  grep -q "^not converged: .*S's feed is empty" <<<"$out" ||
  { echo "FAIL: both starts failing alike: their reason not said once"; echo "$line"; fail=1; }

# A phase fraction at 0, its bound, is an absent phase, never a value
# held at a bound: the dew point's liquids at 0 say nothing of one.
out=$(qz_exec solve --file "$tests/routines/flash3_pv_dew.solve" 2>&1)
grep -q '^converged in' <<<"$out" && ! grep -q 'held at' <<<"$out" ||
  { echo "FAIL: flash3_pv_dew: a fraction at 0 read as held at a bound"; echo "$out" | tail -20; fail=1; }

# The iteration limit bounds the whole solve: the local-properties flash
# whose first answer stands at once (0 iterations, after a restart that
# adds a phase) and whose trial from it takes 18 more converges within a
# limit of 20; below it the trial runs into the limit, a trial that did
# not converge, so the first answer stands as it does at 20 ("the first
# answer is kept"). The progress lines count on over every run, never
# past the limit; the verdict counts the kept answer's own iterations (0),
# the trial's line how many the trial took. A restart that
# is no trial (the answer before it unstable against a phase the element
# can add: the water-rich liquid of two_stream_nearest_drop.solve, after
# 1 iteration) ends at the limit, not a solution.
for limit in 6 15 20; do
  out=$(qz_exec solve --file "$tests/properties/flash2_local_restart.solve" --max-iterations $limit 2>&1)
  last=$(sed -n 's/^iteration *\([0-9]*\):.*/\1/p' <<<"$out" | tail -1)
  verdict=$(grep -E '^(not )?converged' <<<"$out")
  pattern="^converged in 0 iterations:"
  took=18
  if [ $limit -lt 20 ]; then
    took=$limit
    grep -q "^stability: .*: the iteration limit came first; the first answer is kept (the trial took $limit iterations)$" <<<"$out" ||
      { echo "FAIL: limit $limit: the trial's end not said"; fail=1; }
  fi
  grep -q "; the first answer is kept (the trial took $took iterations)$" <<<"$out" ||
    { echo "FAIL: limit $limit: the trial's $took iterations not said"; fail=1; }
  if [ "$last" -gt $limit ] || ! grep -qE -- "$pattern" <<<"$verdict"; then
    echo "FAIL: limit $limit: last iteration line $last, verdict '$verdict' (expected '$pattern')"
    fail=1
  fi
done
out=$(qz_exec solve --file "$tests/streams/two_stream_nearest_drop.solve" --max-iterations 4 2>&1)
last=$(sed -n 's/^iteration *\([0-9]*\):.*/\1/p' <<<"$out" | tail -1)
pattern="^not converged: started S2\.PFLASH2\(1\) again with a liquid of mostly WATER: no solution within 4 iterations \(counted over the whole solve: 1 before this Newton run\)"
grep -q "^streams at the last iterate (iteration 4), not a solution" <<<"$out" ||
  { echo "FAIL: limit 4: no last iterate 4"; fail=1; }
if [ "$last" -gt 4 ] || ! grep -qE -- "$pattern" <<<"$(grep -E '^(not )?converged' <<<"$out")"; then
  echo "FAIL: limit 4: last iteration line $last"; echo "$out" | tail -5; fail=1
fi
# A start given has half the limit: the wet liquid's file, whose start
# given converges in 6 iterations before its restart, meets a limit of 9
# at its share of 4, and the ordinary start, which meets the equations at
# once, has the rest of the limit (never "converged" past 9).
out=$(qz_exec solve --file "$tests/properties/flash2w_wet_liquid_restart.solve" --max-iterations 9 2>&1)
grep -q "^stability: the start given did not converge (no solution within 4 iterations, a start given's half of the limit 9); solved again from the ordinary start$" <<<"$out" &&
  grep -qE '^converged in [4-9] iterations:' <<<"$out" ||
  { echo "FAIL: limit 9: the start given's share"; echo "$out" | grep -v '^ ' | tail -5; fail=1; }

[ $fail -eq 0 ] && echo "qzhost verdicts: ${#rows[@]} problems, ok"
exit $fail
