#!/usr/bin/env bash
# qzhost solve: the embedded default, a problem from a file, and problems
# that cannot be solved (exit 1, with the reason and the largest residuals by
# equation).
set -uo pipefail
source "$(dirname "$0")/../common/qzhost_checks.sh"

# expect STATUS "ARGS" PATTERN...: `qzhost solve ARGS` exits with STATUS and
# every pattern matches a line.
expect() { qz_expect "$1" "solve $2" "${@:3}"; }

# Shaft power 250 kW through three work streams, heat 1.5 GJ/hr through two:
# the initialisation step starts every unknown from the fixed power and
# heat, one equation after another; without it Newton takes one step.
expect 0 "" '^degrees of freedom: 16 equations, 16 unknowns: square$' \
  '^initialisation: started 16 unknowns$' '^converged in 0 iterations: largest scaled residual 0$' \
  '^  S3\.OUT_WS\.W +250\.0 kW$' '^  H2\.OUT_HS\.Q +1\.5 GJ/hr$'
expect 0 "--no-initialise --values all" '^degrees of freedom: 16 equations, 16 unknowns: square$' \
  '^iteration  0: residual ' '^iteration  1: residual 0, sum of squares 0, step ' \
  '^converged in 1 iteration: largest scaled residual 0$' \
  '^  S1\.OUT_WS\.W = S2\.IN_WS\.W +250\.0 kW$' '^  S3\.OUT_WS\.W +250\.0 kW$' \
  '^  S3\.SPEED +3600\.0 rpm$' '^  S1\.W +250\.0 kW  \(fixed\)$' '^  H2\.OUT_HS\.Q +1\.5 GJ/hr$'

cat >"$dir/heat.txt" <<'END'
# two heat streams in a row
instance H1 HEATSTREAM
instance H2 HEATSTREAM   # the second
connect H1.OUT_HS H2.IN_HS
fix H1.Q -2.5
value H2.Q 7
END
expect 0 "--file $dir/heat.txt" '^problem: 2 instance\(s\), 1 connection\(s\)$' \
  '^degrees of freedom: 4 equations, 4 unknowns: square$' '^  H2\.OUT_HS\.Q +-2\.5 GJ/hr$'
# The same with every model's two equation views compared in full.
expect 0 "--file $dir/heat.txt --check-views" '^degrees of freedom: 4 equations, 4 unknowns: square$'
# The user's settings before the build: the feed block's instance list
# handed down to both its ports (two mole fraction links), a named list
# and options, the SI flow and temperature; a quoted element path after it.
cat >"$dir/feed.txt" <<'END'
instance F CORVANEFEED
components F WATER,METHANOL
list NC1 COAL,ASH
listoption NC1 PROXANAL COAL,ASH
listoption F "TRUE-COMP" "Not here"   # an option of the instance's list
set F.EXPORT.F 0.001
set F.EXPORT.T "300"
value F.EXPORT.Z("WATER") 0.25
END
expect 0 "--file $dir/feed.txt" '^degrees of freedom: 7 equations, 7 unknowns: square$' \
  '^  F\.FEED\.Z\("WATER"\) +0\.25 kmol/kmol$' '^  F\.FEED\.Z\("METHANOL"\) +1\.0 kmol/kmol$' \
  '^  F\.FEED\.F +3\.5999999999999996 kmol/hr$' '^  F\.FEED\.T +26\.850000000000023 C$'
# The same statements as options.
expect 0 "--instance F=CORVANEFEED --components F=WATER --set F.EXPORT.F=0.002 --set F.EXPORT.T=300 --listoption F=CHEMISTRY=GLOBAL" \
  '^degrees of freedom: 6 equations, 6 unknowns: square$' '^  F\.FEED\.F +7\.2 kmol/hr$' \
  '^  F\.FEED\.Z\("WATER"\) +1\.0 kmol/kmol$'
# The iteration limit.
expect 1 "--file $dir/heat.txt --max-iterations 0" '^not converged: no solution within 0 iterations$' \
  '^  H2\.QZ_Eqn1: '

# A driver speed below its lower bound: the value of the speed the type
# fixes is refused as a fix there is, at its statement.
expect 2 "--instance S1=WORKSTREAM --value S1.SPEED=-5" \
  '^qzhost: --value: S1\.SPEED is fixed at -5\.0, below its lower bound 0\.0 \(S1\.SPEED fixed by assignment 3 of S1\): write fix S1\.SPEED with a value from 0\.0 to 100000\.0$'
# A flash at VF 0.5 whose T (95.0417 C, qzhost_verdicts_test.sh) lies above
# T_MAX: T is held at the bound and no step gets closer. The largest
# residuals' equations with their text.
cat >"$dir/flash.txt" <<'END'
instance F PROPS_FLASH2
components F BENZENE,TOLUENE
set F.FLASHBASIS Equation
set F.PROPMODE Rigorous
set F.POLYMERPROP No
global T_MAX 94.9
fix F.VF 0.5
fix F.P 1
fix F.Z("BENZENE") 0.5
fix F.Z("TOLUENE") 0.5
END
expect 1 "--file $dir/flash.txt" \
  '^not converged: the Newton step takes F\.T to 95\.04[0-9]*, above its upper bound 94\.9, where it is held \(iteration [0-9]+\)$' \
  '^largest residuals:$' '^  F\.Rig_Equilibrium1a\[1_1\]: -[0-9.e-]+ \(scaled -[0-9.e-]+\)$' \
  '^equations named above:$' '^  F\.Rig_Equilibrium1a\[1_1\]: call YW55IF_spykxD, equation 1$'
# Two streams feeding each other: square, but the power is nowhere given.
expect 1 "--instance S1=WORKSTREAM --instance S2=WORKSTREAM --connect S1.OUT_WS=S2.IN_WS --connect S2.OUT_WS=S1.IN_WS" \
  '^not converged: the Jacobian is singular at iteration 0: the equations do not determine S1\.W, ' '^  S1\.QZ_Eqn3: -1400 ' \
  '^  S1\.QZ_Eqn1: W = IN_WS\.W$'
# The power left free.
expect 1 "--instance S1=WORKSTREAM --free S1.W" \
  '^under-specified by 1: fix 1 of S1\.W, S1\.IN_WS\.W, S1\.OUT_WS\.W ' \
  '^not converged: the degrees-of-freedom check failed: 4 equations, 5 unknowns: under-specified$'
# Connected streams pair their components by name, not by position: A's
# vapour of 60 kmol/hr benzene and 40 toluene (FCR / FR: 0.6, 0.4) reaches
# B, which lists them the other way round, as B.IN_F.Z("BENZENE") 0.6 and
# B.ZN("BENZENE") 0.6 (by position B would read 0.4 for benzene).
cat >"$dir/reversed.txt" <<'END'
instance A MATERIALSTREAM
components A BENZENE,TOLUENE
instance B MATERIALSTREAM
components B TOLUENE,BENZENE
connect A.OUT_P B.IN_F
set A.VALIDPHASES Vapor-Only
fix A.FR 100
fix A.FCR("BENZENE") 60
fix A.FCR("TOLUENE") 40
fix A.T 100
fix A.P 1
END
expect 0 "--file $dir/reversed.txt --values all" '^converged in ' \
  '^  A\.OUT_P\.Z\("BENZENE"\) = B\.IN_F\.Z\("BENZENE"\) +0\.6 kmol/kmol$' \
  '^  A\.OUT_P\.Z\("TOLUENE"\) = B\.IN_F\.Z\("TOLUENE"\) +0\.4 kmol/kmol$' \
  '^  B\.ZN\("BENZENE"\) +0\.6 kmol/kmol$' '^  B\.ZN\("TOLUENE"\) +0\.4 kmol/kmol$'
# A list longer than the routine libraries take (64 names) is refused
# before anything is built, naming the count and the limit.
{ echo "instance S MATERIALSTREAM"; echo "components S $(seq -s, -f 'C%g' 1 65)"; } >"$dir/long.txt"
expect 2 "--file $dir/long.txt" \
  ': 65 components; a list holds at most 64$'

# A two-phase feed: one column for the stream and one for its flash
# element, values to six figures with their units (the file's head derives
# them); the values themselves only behind --values all, with the ones in
# no equation.
feed=$(dirname "$0")/../streams/two_phase_feed.solve
expect 0 "--file $feed" '^streams \(6 significant digits\):$' \
  '^  member +unit +S +S\.PFLASH2\(1\)$' '^  T +C +95 +95$' '^  P +bar +1 +1$' \
  '^  F +kmol/hr +100 *$' '^  VF +kmol/kmol +0\.494042 +0\.494042$' \
  '^  X\("BENZENE"\) +kmol/kmol +0\.390287 +0\.390287$' \
  '^  Y\("BENZENE"\) +kmol/kmol +0\.612359 +0\.612359$'
out=$(qz_exec solve --file "$feed" 2>&1)
! grep -qE '^values|\(in no equation\)' <<<"$out" || { echo "FAIL: values without --values all"; fail=1; }
expect 0 "--file $feed --values all" '^values:$' '^  S\.T +95\.0 C  \(fixed\)$' \
  '^  S\.IN_F\.SLIP +1\.0  \(in no equation\)$'
# The same as JSON: nothing else on stdout, the status, the report, every
# value with its unit and the stream table.
if ! qz_exec solve --file "$feed" --json 2>&1 | python3 -c '
import json, sys
r = json.load(sys.stdin)
assert r["status"] == "converged" and r["iterations"] == 0, r["status"]
assert r["degrees of freedom"]["equations"] == 77 and r["degrees of freedom"]["square"]
t = r["values"]["S.T"]
assert (t["value"], t["unit"], t["fixed"]) == (95.0, "C", True), t
assert "S.IN_F.SLIP" in r["degrees of freedom"]["in no equation"]
s = r["streams"]["S"]["values"]
assert abs(s["VF"]["value"] - 0.494042) < 1e-6 and s["F"]["unit"] == "kmol/hr", s["VF"]
assert abs(s["Y"]["BENZENE"]["value"] - 0.612359) < 1e-6
'; then echo "FAIL: solve --json"; fail=1; fi
# A failed solve is JSON too, with its message, and exits 1.
out=$(qz_exec solve --instance S1=WORKSTREAM --free S1.W --json); got=$?
[ $got -eq 1 ] && python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["status"] == "not converged" and r["degrees of freedom"]["under-specified by"] == 1' <<<"$out" ||
  { echo "FAIL: a failed solve --json (exit $got)"; echo "$out"; fail=1; }

# Over-specified: fractions fixed beside the basis's fixed component flows.
# Each named equation with its text, and who fixed each listed variable:
# the user, or the stream's assignment 199 (FCR's specification).
expect 1 "--instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE --fix 'S.ZR(\"BENZENE\")=0.5' --fix 'S.ZR(\"TOLUENE\")=0.5'" \
  '^degrees of freedom: 77 equations, 75 unknowns: over-specified$' '^equations:$' \
  '^  S\.QZ_Eqn303\("BENZENE"\): ZR\("BENZENE"\) = ZN\("BENZENE"\)$' '^fixed:$' \
  '^  S\.ZR\("BENZENE"\) fixed by the user$' '^  S\.ZR\("TOLUENE"\) fixed by the user$' \
  '^  S\.FCR\("BENZENE"\) fixed by assignment 199 of S$'

# Bad files, options and statements: qzhost_refusals_test.sh.

[ $fail -eq 0 ] && echo "qzhost solve: ok"
exit $fail
