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
# solves to the values (5e-6 relative: the heads give six figures).
case_() {
  local file=$1 prefix=$2; shift 2
  if grep -q '^value ' "$tests/$file"; then echo "FAIL: $file gives start values"; fail=1; fi
  files=$tests
  qz_solve "$prefix" 5e-6 "$file" "$@"
}
# Raoult's law at 95 C and 1 bar, the Rachford-Rice root (the file's head).
case_ streams/two_phase_feed.solve S VF=0.494042 'X("BENZENE")=0.390287' \
  'Y("BENZENE")=0.612359'
case_ properties/flash2_hand_check.solve F VF=0.494042 'X("BENZENE")=0.390287' \
  'Y("BENZENE")=0.612359'
# The three-phase flash: liquid 2 idle with the locks (0, 1), X2 = X1 / 2.
case_ properties/flash3_hand_check.solve F VF=0.494042 LF1=0.505958 LF2=0 \
  'X1("BENZENE")=0.390287' 'X2("BENZENE")=0.195144' LOCK1=0 LOCK2=1 L2FACTOR=0.5
# The feed block's SI side: F 100, RHO = 1 / 31.025417.
case_ streams/connected_stream.solve S F=100 T=100 RHO=0.0322316 FV=3102.54
# The staircase at time 15: the interval from 10; at time 25 (below) from 20.
case_ control/timedata_step.solve T OUTPUT_=2 TIME1=10 TIME2=5 TIMESEC=15
solve_options=(--time 25)
case_ control/timedata_step.solve T OUTPUT_=4 TIME1=20 TIME2=5 TIMESEC=25
solve_options=()
case_ control/timedata_cycle.solve T OUTPUT_=1.5 TIMESEC=5
# The generalised LHHW rate from the host's own start of LNKADS.
case_ reactions/rate_glhhw.solve H 'CLSDIST(1).GLHHW(1).ADSEXPRESS=4' 'RATE("R1")=356.017'
# ln K of water's dissociation, -79885 / (8.314462618 x 298.15): the
# residual KEQ - exp(LNKEQ) reads small long before LNKEQ gets there.
case_ reactions/keq_electrolyte.solve H 'LNKEQ("R1")=-32.225246' 'KEQ("R1")=1.011005e-14'

# A material stream of two components from its type's own defaults.
out=$("$qzhost" solve --instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE 2>&1) ||
  { echo "FAIL: the default stream: exit $?"; echo "$out"; fail=1; }
grep -q '^initialisation: started [0-9]* unknowns; split S\.PFLASH2(1): VF 0$' <<<"$out" ||
  { echo "FAIL: the default stream's initialisation"; echo "$out"; fail=1; }

# Without the step the flash starts its phases equal and cannot tell them
# apart: exit 1 naming what the equations leave free, never "converged".
out=$("$qzhost" solve --file "$tests/properties/flash2_hand_check.solve" --no-initialise 2>&1)
status=$?
if [ $status -ne 1 ] || grep -q '^converged' <<<"$out" || grep -q '^initialisation' <<<"$out" ||
    ! grep -qE '^not converged: the Jacobian is singular at iteration 0: the equations do not determine F\.VF' <<<"$out"; then
  echo "FAIL: --no-initialise: exit $status"; echo "$out"; fail=1
fi
# The user's values win: a start given for VF stays the start.
out=$("$qzhost" solve --file "$tests/properties/flash2_hand_check.solve" --value F.VF=0.3 \
  --max-iterations 0 2>&1)
got=$(awk '$1 == "F.VF" { print $2; exit }' <<<"$out")
[ "$got" = "0.3" ] || { echo "FAIL: the user's start of F.VF became '$got'"; echo "$out"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost problems solved from ordinary starts: ok"
exit $fail
