#!/usr/bin/env bash
# qzhost and the held reaction models: CALCKEQ by the correlation on a
# configuration structure, MF2CONC alone (molarity over its own list).
set -uo pipefail
qzhost=$1
here=$(dirname "$0")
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
expect "CALCKEQ --file $here/calckeq_type_job.problem" '^held: CALCKEQ\.FLASH in the test holder$' \
  '^members: 22$' '^equations: 3$' '^  QZ_Eqn1 \(group 1\): TEQ = T \+ ' \
  '^  LnKeqTermCorr \(group 2\): LNKEQ\("R1"\) = min\(.*, 35\)$' \
  '^  KeqTermCorr \(group 2\): KEQ\("R1"\) = min\(exp\(LNKEQ\("R1"\)\), 1000000000000000\.0\)$' \
  '^views: consistent$'
expect "MF2CONC" '^held: MF2CONC\.FLASH in the test holder$' '^members: 17$' '^views: consistent$'
[ $fail -eq 0 ] && echo "qzhost held reaction models: ok"
exit $fail
