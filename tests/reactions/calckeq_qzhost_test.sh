#!/usr/bin/env bash
# qzhost and the held reaction models: CALCKEQ by the correlation on a
# configuration structure, MF2CONC alone (molarity over its own list).
source "$(dirname "$0")/../common/qzhost_checks.sh"
qz_expect 0 "CALCKEQ --file $files/calckeq_type_job.problem" '^held: CALCKEQ\.FLASH in the test holder$' \
  '^members: 22$' '^equations: 3$' '^  QZ_Eqn1 \(group 1\): TEQ = T \+ ' \
  '^  LnKeqTermCorr \(group 2\): LNKEQ\("R1"\) = min\(.*, 35\)$' \
  '^  KeqTermCorr \(group 2\): KEQ\("R1"\) = min\(exp\(LNKEQ\("R1"\)\), 1000000000000000\.0\)$' \
  '^views: consistent$'
qz_expect 0 "MF2CONC" '^held: MF2CONC\.FLASH in the test holder$' '^members: 17$' '^views: consistent$'
[ $fail -eq 0 ] && echo "qzhost held reaction models: ok"
exit $fail
