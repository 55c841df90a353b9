#!/usr/bin/env bash
# The initialisation step of `qzhost solve`: problem files without a single
# `value` statement solve to the numbers their heads derive by hand, and
# the same problems without the step show what it does. tests/ is the
# second argument.
set -uo pipefail
qzhost=$1
tests=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../common/qzhost_checks.sh"

# FILE PREFIX NAME=VALUE...: FILE (under tests/) has no value statement and
# solves to the values (5e-6 relative: the heads give six figures; a case
# whose head carries fewer sets tolerance first). Under the sanitizers
# (QZ_SWEEP=sample) every third case is solved, and every third of those
# that reach the bubble or dew point below.
tolerance=5e-6
cases=0
sampled_out() {
  cases=$((cases + 1))
  qz_sampled && [ $((cases % 3)) -ne 1 ]
}
case_() {
  local file=$1 prefix=$2; shift 2
  sampled_out && return
  if grep -q '^value ' "$tests/$file"; then echo "FAIL: $file gives start values"; fail=1; fi
  files=$tests
  qz_solve "$prefix" "$tolerance" "$file" "$@"
}
# Raoult's law at 95 C and 1 bar, the Rachford-Rice root (the file's head).
case_ streams/two_phase_feed.solve S VF=0.494042 'X("BENZENE")=0.390287' \
  'Y("BENZENE")=0.612359'
case_ properties/flash2_hand_check.solve F VF=0.494042 'X("BENZENE")=0.390287' \
  'Y("BENZENE")=0.612359'
# A liquid far below its bubble point, water's K some 1e-18 (the file's
# head: the routine's enthalpy).
case_ streams/one_liquid_cold_trace_water.solve S VF=0 H=-0.05179516675
# The three-phase flash: liquid 2 idle with the locks (0, 1), X2 = X1 / 2.
case_ properties/flash3_hand_check.solve F VF=0.494042 LF1=0.505958 LF2=0 \
  'X1("BENZENE")=0.390287' 'X2("BENZENE")=0.195144' LOCK1=0 LOCK2=1 L2FACTOR=0.5
# The same flash with its phase variables on the test holder H.
case_ properties/flash3_ext_hand_check.solve H VF=0.494042 LF1=0.505958 LF2=0 \
  'X1("BENZENE")=0.390287' 'X2("BENZENE")=0.195144' FLASH.LOCK1=0 FLASH.LOCK2=1 \
  FLASH.L2FACTOR=0.5
# The free-water flash of hand check B: the organic liquid absent, the
# vapour (0.75, 0.25) over free water; P = 3.3791 bar carries five figures
# of 4 x 0.84478, which moves y_w by 1e-5.
tolerance=2e-5
case_ properties/flash2w_hand_check.solve F VF=0.666667 LF2=0.333333 LF1=0 \
  'Y("N-PENTANE")=0.75' 'Y("WATER")=0.25' 'X1("N-PENTANE")=0.47904' 'X1("WATER")=0.0020091' \
  'X2("WATER")=1' L1FACTOR=0.51895
tolerance=5e-6
# All three phases at 60 C and 0.5 bar (flash2w_three_phases.solve's head).
case_ properties/flash2w_three_phases_equation.solve F VF=0.593984 LF2=0.162695 LF1=0.243320 \
  'Y("BENZENE")=0.362688' 'Y("WATER")=0.397403' 'X1("BENZENE")=0.347562' \
  'X1("WATER")=0.00515153' 'X2("WATER")=1'
# The organic liquid saturated with water over free water, 25 C and 1 bar;
# the head's substitution gives x_w to five figures.
tolerance=2e-5
case_ properties/lwe_hand_check.solve F 'X1("BENZENE")=0.996999' 'X1("WATER")=0.0030009' \
  'X2("WATER")=1' KLW=333.23 LF1=0.501505 LF2=0.498495
tolerance=5e-6
# Two liquids of K = (4, 1/4): X1 = (0.2, 0.8), X2 = (0.8, 0.2), half each.
case_ properties/lle_hand_check.solve F 'K("BENZENE")=4' 'X1("BENZENE")=0.2' 'X2("BENZENE")=0.8' \
  LF1=0.5 LF2=0.5
# The electrolyte flash without reactions: VF = 1/2 at P = sqrt(p_B p_T),
# X_B = 1 / (1 + 1.57094); P to six figures moves VF by 5e-6.
tolerance=2e-5
case_ properties/eflash_vapour_liquid.solve F VF=0.5 LF=0.5 'X("BENZENE")=0.388963' \
  'Y("BENZENE")=0.611037'
tolerance=5e-6
# The feed block's SI side: F 100, RHO = 1 / 31.025417.
case_ streams/connected_stream.solve S F=100 T=100 RHO=0.0322316 FV=3102.54
# The staircase at time 15: the interval from 10; at time 25 (below) from 20.
case_ control/timedata_step.solve T OUTPUT_=2 TIME1=10 TIME2=5 TIMESEC=15
solve_options=(--time 25)
case_ control/timedata_step.solve T OUTPUT_=4 TIME1=20 TIME2=5 TIMESEC=25
solve_options=()
case_ control/timedata_cycle.solve T OUTPUT_=1.5 TIMESEC=5
# The same staircase without the step: Newton from TIMESEC 0 meets the
# truncation int(TIMESEC / 10) and the windows |x_k - TIME1| < 1, whose
# pieces it linearises on; the line search takes the step whole onto the
# pieces beyond and solves there (at 35 past the last point: X(20)).
for at in '15 2 10' '25 4 20' '35 4 30' '5 1 0'; do
  read -r t output time1 <<<"$at"
  solve_options=(--no-initialise --time "$t")
  case_ control/timedata_step.solve T OUTPUT_="$output" TIME1="$time1" TIME2=5 TIMESEC="$t"
done
solve_options=()
# The generalised LHHW rate from the host's own start of LNKADS.
case_ reactions/rate_glhhw.solve H 'CLSDIST(1).GLHHW(1).ADSEXPRESS=4' 'RATE("R1")=356.017'
# ln K of water's dissociation on the mole-fraction scale, -79885 /
# (8.314462618 x 298.15) + 2 ln 0.018015: the residual KEQ - exp(LNKEQ)
# reads small long before LNKEQ gets there.
case_ reactions/keq_electrolyte.solve H 'LNKEQ("R1")=-40.258347' 'KEQ("R1")=3.281119e-18'
# The hydroxide of an acid solution by the equilibrium-based rate:
# x_OH = K x_w / x_H with activities the mole fractions.
case_ reactions/rate_equil_electrolyte.solve H 'Z("Liquid","OH-")=3.277838e-15' \
  'FLASH.CONCPROD=3.281119e-18' 'FLASH.A("H+")=0.001'

# A feed on the standard-liquid-volume flow basis: the volume fractions
# from the mole fractions, normalised (the file's head).
case_ control/stdvol_stream.solve S F=104.4496 'ZVLSTDN("BENZENE")=0.555880' \
  'ZVLSTDN("TOLUENE")=0.444120' 'FVLSTDCN("BENZENE")=5.55880'

# The property sub-models' forms (external-variable, entropy, local) with
# no start: their heads' numbers, five figures where they give five.
tolerance=5e-5
case_ properties/flash2_ext.solve H VF=0.49404 'X("BENZENE")=0.39029' 'Y("BENZENE")=0.61236'
case_ properties/flash2_local.solve F VF=0.49404 'X("BENZENE")=0.39029' 'Y("BENZENE")=0.61236' \
  MWL=86.666 RHOML=866.24
case_ properties/flash3_local.solve F VF=0.49404 LF1=0.50596 'X1("BENZENE")=0.39029' \
  'X2("BENZENE")=0.19514' L2FACTOR=0.5 LOCK2=1 MWL1=86.666
case_ properties/flash2w_ext.solve H VF=0.666667 LF2=0.333333 LF1=0 'Y("N-PENTANE")=0.75' \
  'X1("WATER")=0.0020091' FLASH.K1W=124.43 FLASH.K2W=0.25
case_ properties/flash2w_entropy.solve F VF=0.666667 LF2=0.333333 SV=17.2566 SL2=-102.5147 \
  S=-22.667
# The external-variable two-liquid forms, their phases on the holder.
case_ properties/lle_ext.solve H 'X1("BENZENE")=0.2' 'X2("BENZENE")=0.8' LF1=0.5 LF2=0.5 \
  'FLASH.K("BENZENE")=4'
case_ properties/lwe_ext.solve H 'X1("WATER")=0.0030009' 'X2("WATER")=1' LF1=0.501505 \
  LF2=0.498495 FLASH.KLW=333.23
# The local forms of the free-water and liquid-water splits: their
# parameter sets fitted anew at each split.
case_ properties/flash2w_local.solve F VF=0.666667 LF2=0.333333 LF1=0 'X1("WATER")=0.0020091' \
  K1W=124.43 L1FACTOR=0.51895
case_ properties/lwe_local.solve F 'X1("WATER")=0.0030009' LF1=0.501505 LF2=0.498495 KLW=333.23
tolerance=5e-6
# Bubble and dew points of benzene and toluene at 1 bar, rigorous and local.
case_ properties/phase_bubble_point.solve F T=91.6655 'K("BENZENE")=1.42789' \
  'Y("BENZENE")=0.713946' MWL=85.1275 RHOL=10.1900
case_ properties/bubble_point_local.solve F T=91.6655 'K("BENZENE")=1.42789' \
  'Y("BENZENE")=0.713946'
case_ properties/phase_dew_point.solve F T=98.3291 'X("BENZENE")=0.290631'
case_ properties/dew_point_local.solve F T=98.3291 'X("BENZENE")=0.290631'
# The point rate models, their concentration model's phase copies started
# from the point's state (the heads derive the numbers to ten figures).
tolerance=1e-8
case_ reactions/point_powerlaw.solve H 'FLASH.RATE("R1")=0.3218719539'
case_ reactions/point_glhhw.solve H 'FLASH.RATE("R1")=0.3124078327' \
  'FLASH.CLSDIST(1).GLHHW(1).ADSEXPRESS=1.030294123'
case_ reactions/point_heat.solve H 'IRXNCFGMODEL(1).HREACTION("R1")=-0.04691856899'
tolerance=5e-6
# The torn stream: its outlet copied, the connected stream's numbers.
case_ streams/torn_stream.solve S F=100 RHO=0.0322316 FV=3102.54 MW=83.7248

# A fixed vapour fraction with T (or P) free: the step finds the T (P) of
# the split, so that bubble and dew points and the fractions between solve
# from no start (the heads derive them by bisection on Raoult's law).
case_ streams/half_vapour_feed.solve S T=126.9361 'X("BENZENE")=0.216980' \
  'Y("BENZENE")=0.383020'
solve_options=(--fix S.P=5)
case_ streams/half_vapour_feed.solve S T=167.8946 'X("BENZENE")=0.226942' \
  'Y("BENZENE")=0.373058'
solve_options=()
case_ streams/free_water_feed.solve S T=69.2636 VF=0.3 LF1=0.291049 LF2=0.408951 \
  'Y("BENZENE")=0.702841' 'X1("WATER")=0.0065313'
# The enthalpy fixed, a liquid 1 of almost pure water on the way: free
# water at the ProcedurePH basis's T (the file's head).
case_ streams/free_water_enthalpy.solve S T=135.48633 VF=0.999027 'Y("WATER")=0.799805' \
  'X2("WATER")=1'
tolerance=1e-3
case_ streams/free_water_enthalpy.solve S LF2=0.000973
tolerance=5e-6
# Its start is that state: the split beside free water, with no liquid 1
# of water for the stability check to move into the free water's place.
qz_run "$tests/streams/free_water_enthalpy.solve"
qz_has "$qz_out" '^initialisation: .*split S\.PFLASH2W\(1\): T 135\.486 from its enthalpy, S\.PFLASH2W\(1\): VF 0\.999027, LF2 0\.00097[0-9]*$' &&
  ! qz_has "$qz_out" '^stability: ' ||
  { echo "FAIL: the free-water enthalpy's start"; echo "$qz_out"; fail=1; }
# The enthalpy met at two T's: the procedure basis's state (the file's head).
case_ properties/flash2w_enthalpy_two_roots.solve F T=92.2117 VF=0.865937 LF1=0.134063 LF2=0 \
  'X1("WATER")=0.605825'
# The electrolyte flash on the procedure basis: the liquid alone below its
# bubble point, at the equation basis's enthalpy (the file's head).
case_ streams/electrolyte_procedure_liquid.solve S VF=0 H=-0.0309750181
# The vapour alone is unstable against a liquid of water and methanol that
# holds a trace of n-hexane (the file's head): the procedure basis's state.
case_ properties/flash2w_aqueous_drop.solve F VF=0.906746 LF1=0.0932536 LF2=0 \
  'X1("WATER")=0.627437' 'X1("METHANOL")=0.371794'
tolerance=2e-5
case_ properties/flash2w_vapour_fraction.solve F T=60 LF1=0.243320 LF2=0.162695 \
  'Y("WATER")=0.397403'
# Toluene/methanol in much water on local properties: the first answer,
# put back after a trial Newton cannot hold, takes its parameter set again
# at its own values and stands (the file's head).
case_ properties/flash2w_local_kept_answer.solve F VF=0 LF1=0.0010531 LF2=0.9989469 \
  'X1("WATER")=0.0504263'
# The same where the trial runs into the iteration limit (the trial takes
# 21 iterations): a trial that does not converge, so the first answer
# stands as it does where the trial stalls.
solve_options=(--max-iterations 5)
case_ properties/flash2w_local_kept_answer.solve F VF=0 LF1=0.0010531 LF2=0.9989469 \
  'X1("WATER")=0.0504263'
solve_options=()
# A liquid 1 of almost pure water where pure water would not condense,
# VFR fixed and T free: the routine's answers (the file's head).
tolerance=5e-6
case_ properties/flash2w_watery_liquid_vapour_fraction.solve F T=169.726088 VF=0.5 LF1=0.5 \
  LF2=0 'X1("WATER")=0.999615' 'Y("WATER")=0.800385'
solve_options=(--fix F.VFR=0.8)
case_ properties/flash2w_watery_liquid_vapour_fraction.solve F T=173.391154 LF1=0.2 LF2=0 \
  'X1("WATER")=0.999764' 'Y("WATER")=0.875059'
solve_options=(--fix F.VFR=0.95)
case_ properties/flash2w_watery_liquid_vapour_fraction.solve F T=174.315744 LF1=0.05 LF2=0 \
  'X1("WATER")=0.999802' 'Y("WATER")=0.894747'
solve_options=()
tolerance=5e-6
# The step's line names the T (P) it found.
qz_run "$tests/streams/half_vapour_feed.solve"
qz_has "$qz_out" '^initialisation: started [0-9]* unknowns; split S\.PFLASH2\(1\): T 126\.936, VF 0\.5$' ||
  { echo "FAIL: the half-vapour feed's initialisation"; echo "$qz_out"; fail=1; }
# VFR fixed at 0 or 1: the step starts at the bubble or dew point, where
# Newton settles (the verdict is the problem-file test's: these files are
# on its list of those that do not solve yet). REACH FILE PREFIX
# NAME=VALUE...: the values after the solve, whatever its verdict.
cases=0
reach() {
  local file=$1 prefix=$2; shift 2
  sampled_out && return
  qz_run "$tests/$file"
  qz_has "$qz_out" '^initialisation: .*split' || { echo "FAIL: $file: no split"; echo "$qz_out"; fail=1; }
  qz_values "$qz_out" "$prefix" "$tolerance" "$file" "$@"
}
reach properties/flash2_bubble_point.solve F T=123.7755 VF=0 'Y("BENZENE")=0.492013' \
  'X("BENZENE")=0.3'
reach properties/flash2_dew_point.solve F T=129.1860 VF=1 'X("BENZENE")=0.161410'
reach properties/flash2_bubble_pressure.solve F P=1.059343 VF=0 'Y("BENZENE")=0.509893'
reach properties/flash2w_bubble_point.solve F T=69.2636 VF=0 LF1=0.503287 LF2=0.496713 \
  'X1("WATER")=0.0065313' 'Y("BENZENE")=0.702841'
reach streams/bubble_point_feed.solve S T=123.7755 VF=0 'Y("BENZENE")=0.492013'
solve_options=(--fix S.VFR=1)
reach streams/bubble_point_feed.solve S T=129.1860 VF=1 'X("BENZENE")=0.161410'
solve_options=()

# An empty feed (Z all 0) has no split: nothing starts non-finite, and the
# verdict names what such a feed leaves free.
out=$(qz_exec solve --file "$tests/properties/flash2_hand_check.solve" --fix 'F.Z("BENZENE")=0' \
  --fix 'F.Z("TOLUENE")=0' --values all 2>&1)
status=$?
if [ $status -ne 1 ] || grep -qiw 'nan' <<<"$out" ||
    ! grep -q '^not converged: the Jacobian is singular at iteration 0: the equations do not determine F\.VF[ ,]' <<<"$out"; then
  echo "FAIL: the empty feed: exit $status"; echo "$out"; fail=1
fi

# A material stream of two components from its type's own defaults.
out=$(qz_exec solve --instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE 2>&1) ||
  { echo "FAIL: the default stream: exit $?"; echo "$out"; fail=1; }
grep -q '^initialisation: started [0-9]* unknowns; split S\.PFLASH2(1): VF 0$' <<<"$out" ||
  { echo "FAIL: the default stream's initialisation"; echo "$out"; fail=1; }

# Without the step the flash starts its phases equal and cannot tell them
# apart: exit 1 naming what the equations leave free, never "converged".
out=$(qz_exec solve --file "$tests/properties/flash2_hand_check.solve" --no-initialise 2>&1)
status=$?
if [ $status -ne 1 ] || grep -q '^converged' <<<"$out" || grep -q '^initialisation' <<<"$out" ||
    ! grep -qE '^not converged: the Jacobian is singular at iteration 0: the equations do not determine F\.VF' <<<"$out"; then
  echo "FAIL: --no-initialise: exit $status"; echo "$out"; fail=1
fi
# The user's values win: a start given for VF stays the start. With no
# iteration the start given is no solution (the ordinary start, which
# the solve then takes, is one: the split VF 0.494042).
out=$(qz_exec solve --file "$tests/properties/flash2_hand_check.solve" --values all --value F.VF=0.3 \
  --max-iterations 0 2>&1)
grep -q '^stability: the start given did not converge (no solution within 0 iterations, ' <<<"$out" ||
  { echo "FAIL: the user's start of F.VF was not the start"; echo "$out"; fail=1; }

# Five feeds split five elements: the line names the first three and
# counts the rest, so that a flowsheet of hundreds of streams prints one
# line a reader can take in.
for i in 1 2 3 4 5; do
  printf 'instance S%s MATERIALSTREAM\ncomponents S%s BENZENE,TOLUENE\n' $i $i
  printf 'set S%s.VALIDPHASES Vapor-Liquid\nfix S%s.FR 100\n' $i $i
  printf 'fix S%s.FCR("BENZENE") 50\nfix S%s.FCR("TOLUENE") 50\nfix S%s.T 95\nfix S%s.P 1\n' \
    $i $i $i $i
done >"$dir/five.solve"
qz_run "$dir/five.solve"
qz_has "$qz_out" '^initialisation: started [0-9]* unknowns; split S1\.PFLASH2\(1\): VF [0-9.]*, S2\.PFLASH2\(1\): VF [0-9.]*, S3\.PFLASH2\(1\): VF [0-9.]* and 2 more elements$' ||
  { echo "FAIL: the five feeds' initialisation line"; echo "$qz_out"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost problems solved from ordinary starts: ok"
exit $fail
