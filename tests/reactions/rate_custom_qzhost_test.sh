#!/usr/bin/env bash
# qzhost and the custom rate model: held in the test holder for a problem
# file (rate_custom_type_job.txt: its members, the equations of its blocks
# as text, both views agreeing), and solved to the numbers written by hand
# in the heads of rate_custom.solve (the rate, with the guarded power as
# equations and as procedure calls) and rate_custom_properties.solve (the
# saturation and partial pressures, then the vapour fugacities as well).
set -uo pipefail
qzhost=$1
dir=$2
fail=0
check() {  # output, path, expected, tolerance
  local value
  value=$(awk -v p="$2" '$1 == p { print $2; exit }' <<<"$1")
  if [ -z "$value" ] || ! awk -v v="$value" -v e="$3" -v t="$4" \
      'BEGIN { d = v - e; if (d < 0) d = -d; exit !(d <= t) }'; then
    echo "FAIL: $2 is '$value', not $3 (within $4)"; fail=1
  fi
}
solve() {  # what, arguments...
  local what=$1; shift
  out=$("$qzhost" solve "$@" 2>&1); local status=$?
  [ $status -eq 0 ] || { echo "FAIL: $what: exit $status"; fail=1; }
  grep -q '^converged' <<<"$out" || { echo "FAIL: $what: not converged"; fail=1; }
}
out=$("$qzhost" CUSTOMRXNRATE --file "$dir/rate_custom_type_job.txt" 2>&1) ||
  { echo "FAIL: type job: exit $?"; fail=1; }
for pattern in '^held: CUSTOMRXNRATE\.FLASH in the test holder$' '^members: 92$' \
    '^equations: 10$' \
    '^  QZ_Eqn1 \(group 1\): CONCUSER\("A"\) = \(DRVFORCE\(1\)\.CONC\("A"\) - CONCUNITCONV2\) / CONCUNITCONV1$' \
    '^  QZ_Eqn3 \(group 3\): PARTIALPRESSURE\("B"\) = Y\("B"\) \* P$' \
    '^  ReactionRate \(group 6\): RATE\("R1"\) = HR_TO_S \* RATEUNITCONV \* \(DRVSCALE \* \(K\("R1"\) \* DRVFORCETERM\("R1"\)\) \* CUSTOMTERM\)$' \
    '^views: consistent$'; do
  grep -qE -- "$pattern" <<<"$out" || { echo "FAIL: type job: no line matches '$pattern'"; fail=1; }
done
for powers in Standard Procedure; do
  solve "$powers powers" --file "$dir/rate_custom.solve" \
        --set "H.IRXNCFGMODEL(1).POWMETHOD=$powers" --set "H.IRXNCFGMODEL(1).EPSPOW=0.0001"
  check "$out" 'H.K("R1")' 0.0988937086 1e-9
  check "$out" 'H.FLASH.CONCUSER("A")' 2.0 1e-9
  check "$out" 'H.FLASH.COMPDRVFORCETERM("A")' 4.0 1e-9
  check "$out" 'H.DRVFORCETERM("R1")' 4.0 1e-9
  check "$out" 'H.KREV("R1")' 0.0 1e-12
  check "$out" 'H.FLASH.CUSTOMTERM' 1.0 0
  check "$out" 'H.RATE("R1")' 1424.069404 1e-6
done
for phi in false true; do
  solve "CALCULATEPHI $phi" --file "$dir/rate_custom_properties.solve" \
        --set "H.FLASH.CALCULATEPHI=$phi"
  check "$out" 'H.FLASH.PSAT("BENZENE")' 1.80051 5e-6
  check "$out" 'H.FLASH.PSAT("TOLUENE")' 0.741702 5e-7
  check "$out" 'H.FLASH.PARTIALPRESSURE("BENZENE")' 0.6 1e-12
  check "$out" 'H.FLASH.PARTIALPRESSURE("TOLUENE")' 0.4 1e-12
  check "$out" 'H.FLASH.CONCUSER("BENZENE")' 0.6 1e-12
  if [ "$phi" = true ]; then
    check "$out" 'H.FLASH.PHIV("BENZENE")' 1.0 1e-12
    check "$out" 'H.FLASH.PHIV("TOLUENE")' 1.0 1e-12
    check "$out" 'H.FLASH.FUGV("BENZENE")' 0.6 1e-12
    check "$out" 'H.FLASH.FUGV("TOLUENE")' 0.4 1e-12
  else
    grep -q '^  H.FLASH.PHIV("BENZENE") .*(in no equation)' <<<"$out" ||
      { echo "FAIL: PHIV in an equation without CALCULATEPHI"; fail=1; }
  fi
done
[ $fail -eq 0 ] && echo "qzhost custom rate solved by hand: ok"
exit $fail
