#!/usr/bin/env bash
# qzhost and the custom rate model: held in the test holder for a problem
# file (rate_custom_type_job.problem: its members, the equations of its blocks
# as text, both views agreeing), and solved to the numbers written by hand
# in the heads of rate_custom.solve (the rate of the power-law data times
# CUSTOMTERM) and rate_custom_properties.solve (saturation pressures,
# partial pressures, vapour fugacity coefficients and fugacities).

# The checks (tests/common/qzhost_checks.sh).
source "$(dirname "$0")/../common/qzhost_checks.sh"

show CUSTOMRXNRATE "$(cat "$files/rate_custom_type_job.problem")" \
  '^held: CUSTOMRXNRATE\.FLASH in the test holder$' '^members: 92$' '^equations: 10$' \
  '^  QZ_Eqn1 \(group 1\): CONCUSER\("BENZENE"\) = \(DRVFORCE\(1\)\.CONC\("BENZENE"\) - CONCUNITCONV2\) / CONCUNITCONV1$' \
  '^  QZ_Eqn3 \(group 3\): PARTIALPRESSURE\("TOLUENE"\) = Y\("TOLUENE"\) \* P$' \
  '^  ReactionRate \(group 6\): RATE\("R1"\) = HR_TO_S \* RATEUNITCONV \* \(DRVSCALE \* \(K\("R1"\) \* DRVFORCETERM\("R1"\)\) \* CUSTOMTERM\)$' \
  '^views: consistent$'

# K = 2 exp(-10000 / (8.31433 x 400)); RATE = 3600 K 4 x 1.
qz_solve H 1e-9 rate_custom.solve 'K("R1")=0.0988937086' 'FLASH.CONCUSER("BENZENE")=2.0' \
  'FLASH.COMPDRVFORCETERM("BENZENE")=4.0' 'DRVFORCETERM("R1")=4.0' 'KREV("R1")=0.0' \
  FLASH.CUSTOMTERM=1.0 'RATE("R1")=1424.069404'
# Antoine at 100 C; Y P at 1 bar; the ideal gas.
qz_solve H.FLASH 5e-6 rate_custom_properties.solve 'PSAT("BENZENE")=1.80051' \
  'PSAT("TOLUENE")=0.741702' 'PARTIALPRESSURE("BENZENE")=0.6' 'PARTIALPRESSURE("TOLUENE")=0.4' \
  'PHIV("BENZENE")=1.0' 'PHIV("TOLUENE")=1.0' 'FUGV("BENZENE")=0.6' 'FUGV("TOLUENE")=0.4' \
  'CONCUSER("BENZENE")=0.6'

[ $fail -eq 0 ] && echo "qzhost custom rate held and solved by hand: ok"
exit $fail
