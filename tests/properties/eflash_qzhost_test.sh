#!/usr/bin/env bash
# qzhost and the electrolyte flash: the problem files solved (NaCl in water
# below and above saturation, vapour and liquid without reactions), a
# reaction of components without formation data a named failure, and
# the type job on a chemistry given by the structure statement.
source "$(dirname "$0")/../common/qzhost_checks.sh"
qz_expect 1 "solve --file $files/eflash_reaction.solve" '^not converged: .*YW55IF_gppEqResid'
qz_expect 0 "solve --file $files/eflash_nacl_below.solve --values all" '^converged in ' \
  '^  F\.SF\(1\) +0\.0$' '^  F\.SFACTOR\(1\) +0\.76100617' '^  F\.X\("WATER"\) +0\.90245377' \
  '^  F\.X\("NA\+"\) +0\.04877311' '^  F\.EXT\(1\) +0\.04877311' '^  F\.FF +0\.95122688' \
  '^  F\.SS\(1\) +72\.13 kJ/kmol/K$'
qz_expect 0 "solve --file $files/eflash_nacl_above.solve --values all" '^converged in ' \
  '^  F\.SF\(1\) +0\.05392351' '^  F\.LF +0\.94607648' '^  F\.X\("WATER"\) +0\.81893257' \
  '^  F\.X\("CL-"\) +0\.09053371' '^  F\.EXT\(1\) +0\.08565181' '^  F\.FF +0\.91434818'
qz_expect 0 "solve --file $files/eflash_vapour_liquid.solve --values all" '^converged in ' \
  '^  F\.VF +0\.49999' '^  F\.X\("BENZENE"\) +0\.38896' '^  F\.Y\("BENZENE"\) +0\.61103' \
  '^  F\.VFACTOR +0\.0$' '^  F\.ZFACTOR +1\.0$'
# The type job: members, the assignments binding CHEM, the equations.
qz_expect 0 "PROPS_EFLASH --file $files/eflash_type_job.problem" '^members: 79$' \
  '^assignments \(a = 1, b = 0\), pass 1: 36$' '^ +8  CHEM +text "CHEM1"$' \
  '^ +71  NRXN +set \{1\}$' '^step: settled in 3 passes$' \
  'Equilibrium\[1\]' '^views: consistent$'
qz_expect 0 "PROPS_EFLASH_EXT" '^held: PROPS_EFLASH_EXT\.FLASH in the test holder$' '^members: 83$' '^views: consistent$'
# An unknown structure type.
printf 'structure C1 NOSUCH\ninstance F PROPS_EFLASH\n' >"$dir/eflash_bad.solve"
qz_expect 2 "solve --file $dir/eflash_bad.solve" 'no structure type NOSUCH'
[ $fail -eq 0 ] && echo "qzhost and the electrolyte flash: ok"
exit $fail
