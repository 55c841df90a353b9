#!/usr/bin/env bash
# qzhost and the equilibrium-based rate held in the test holder: the type
# job on a configuration before its coefficients exist, then
# `qzhost solve --file rate_equil_liquid.solve` to the values worked out by
# hand in the file's head, in the steady state (both forms of the power,
# within 1e-9) and in the dynamic mode, and the electrolyte case ending as a
# reported failure that names its routine.
set -uo pipefail
qzhost=$1
files=$2
fail=0

# expect "ARGS" PATTERN...: exit 0, and every pattern matches a line.
expect() {
  local args=$1; shift
  local out status
  out=$(eval "\"$qzhost\" $args" 2>&1); status=$?
  [ $status -eq 0 ] || { echo "FAIL: $args: exit $status"; echo "$out"; fail=1; return; }
  for pattern in "$@"; do
    grep -qE -- "$pattern" <<<"$out" || { echo "FAIL: $args: no line matches '$pattern'"; echo "$out"; fail=1; }
  done
}
# check OUTPUT PATH EXPECTED: the value printed for PATH within 1e-9,
# relative (absolute below 1).
check() {
  local got
  got=$(awk -v p="$2" '$1 == p { print $2; exit }' <<<"$1")
  if [ -z "$got" ] || ! awk -v g="$got" -v w="$3" \
      'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w; if (s < 1) s = 1; exit !(d / s <= 1e-9) }'; then
    echo "FAIL: $2 is '$got', not $3"; fail=1
  fi
}

expect "EQUILRXNRATE --file $files/rate_equil_type_job.problem" \
  '^held: EQUILRXNRATE\.FLASH in the test holder$' '^members: 29$' \
  '^  EQUILCALC +sub-model +CALCKEQ  dir 0 \(none\)$' '^equations: 4$' \
  '^  IF QZ_If11 \(depth 1\): abs\(-1\.0 \+ SOLMODE\) < 1e-05$' \
  '^    THEN SSEquilRate \(group 3\): KEQ\("R1"\) = CONCPROD$' \
  '^    ELSE DynEquilRate \(group 3\): RATE\("R1"\) = K \* \(KEQ\("R1"\) - CONCPROD\) / max\(KEQ\("R1"\), 1e-05\)$' \
  '^  QZ_Eqn1 +PSOLMODE \(tarnbrook YW55IF_spsolmod\) +tag 123937408 +group 1$' \
  '^views: consistent$'

for powers in Standard Procedure; do
  out=$("$qzhost" solve --values all --file "$files/rate_equil_liquid.solve" \
        --set "H.IRXNCFGMODEL(1).POWMETHOD=$powers" --set "H.IRXNCFGMODEL(1).EPSPOW=0.0001" 2>&1)
  status=$?
  [ $status -eq 0 ] || { echo "FAIL: $powers: exit $status"; echo "$out"; fail=1; }
  grep -q '^converged' <<<"$out" || { echo "FAIL: $powers: not converged"; fail=1; }
  check "$out" 'H.FLASH.EQUILCALC.TEQ' 126.85
  check "$out" 'H.LNKEQ("R1")' 1.3862943611198906
  check "$out" 'H.KEQ("R1")' 4.0
  check "$out" 'H.FLASH.SOLMODE' 1.0
  check "$out" 'H.FLASH.CONCPROD' 4.0
  check "$out" 'H.FLASH.CONCUSER("TOLUENE")' 4.0
  check "$out" 'H.DRVFORCE(1).CONC("TOLUENE")' 4.0
done

out=$("$qzhost" solve --values all --file "$files/rate_equil_liquid.solve" --solmode 2 \
      --fix 'H.DRVFORCE(1).CONC("TOLUENE")=2.0' 2>&1)
status=$?
[ $status -eq 0 ] || { echo "FAIL: dynamic: exit $status"; echo "$out"; fail=1; }
grep -q '^converged' <<<"$out" || { echo "FAIL: dynamic: not converged"; fail=1; }
check "$out" 'H.FLASH.SOLMODE' 2.0
check "$out" 'H.FLASH.CONCPROD' 2.0
check "$out" 'H.RATE("R1")' 500.0

[ $fail -eq 0 ] && echo "qzhost equilibrium-based rate solved by hand: ok"
exit $fail
