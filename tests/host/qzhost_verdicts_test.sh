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
  out=$("$qzhost" solve "${words[@]}" --values all 2>&1); got=$?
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
out=$("$qzhost" solve --file "$dir/vf0.solve" 2>&1)
verdict=$(sed -n '/^not converged/,/^streams/p' <<<"$out" | sed '$d')
[ "$(wc -l <<<"$verdict")" -le 5 ] || { echo "FAIL: VF 0: more than five lines"; echo "$verdict"; fail=1; }
for pattern in '^fix S\.VFR in place of S\.VF: S\.PFLASH2\(1\)\.Required_VF then sets S\.PFLASH2\(1\)\.VFACTOR ' \
    '^  S\.PFLASH2\(1\)\.Required_VF: VFR = VF - VFACTOR \+ LFACTOR$'; do
  grep -qE -- "$pattern" <<<"$verdict" || { echo "FAIL: VF 0: no line matches '$pattern'"; echo "$verdict"; fail=1; }
done
# Nothing to solve: no iteration, and the same in JSON.
out=$("$qzhost" solve --instance X=PROPS_ENTR 2>&1)
! grep -q '^iteration' <<<"$out" || { echo "FAIL: an iteration of nothing"; echo "$out"; fail=1; }
out=$("$qzhost" solve --instance X=PROPS_ENTR --json); got=$?
[ $got -eq 1 ] && python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["status"] == "nothing to solve" and not r["converged"], r["status"]' <<<"$out" ||
  { echo "FAIL: nothing to solve --json (exit $got)"; echo "$out" | head; fail=1; }
out=$("$qzhost" solve --file "$dir/vf0.solve" --json)
python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["hint"].startswith("fix S.VFR in place of S.VF: "), r["hint"]' <<<"$out" ||
  { echo "FAIL: VF 0 --json: no hint"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost verdicts: ${#rows[@]} problems, ok"
exit $fail
