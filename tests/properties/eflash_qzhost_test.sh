#!/usr/bin/env bash
# qzhost and the electrolyte flash: the problem files solved (NaCl in water
# below and above saturation, vapour and liquid without reactions), a
# reaction of components without formation data a named failure, and
# the type job on a chemistry given by the structure statement.
set -uo pipefail
qzhost=$1
here=$(dirname "$0")
fail=0
# expect STATUS "ARGS" PATTERN...: the exit status, and every pattern matches a line.
expect() {
  local status=$1 args=$2; shift 2
  local out got
  out=$(eval "\"$qzhost\" $args" 2>&1); got=$?
  if [ $got -ne "$status" ]; then echo "FAIL: $args: exit $got, expected $status"; echo "$out"; fail=1; return; fi
  for pattern in "$@"; do
    if ! grep -qE -- "$pattern" <<<"$out"; then
      echo "FAIL: $args: no line matches '$pattern'"; echo "$out"; fail=1
    fi
  done
}
expect 1 "solve --file $here/eflash_reaction.solve" '^not converged: .*YW55IF_gppEqResid'
expect 0 "solve --file $here/eflash_nacl_below.solve --values all" '^converged in ' \
  '^  F\.SF\(1\) +0\.0$' '^  F\.SFACTOR\(1\) +0\.76100617' '^  F\.X\("WATER"\) +0\.90245377' \
  '^  F\.X\("NA\+"\) +0\.04877311' '^  F\.EXT\(1\) +0\.04877311' '^  F\.FF +0\.95122688' \
  '^  F\.SS\(1\) +72\.13 kJ/kmol/K$'
expect 0 "solve --file $here/eflash_nacl_above.solve --values all" '^converged in ' \
  '^  F\.SF\(1\) +0\.05392351' '^  F\.LF +0\.94607648' '^  F\.X\("WATER"\) +0\.81893257' \
  '^  F\.X\("CL-"\) +0\.09053371' '^  F\.EXT\(1\) +0\.08565181' '^  F\.FF +0\.91434818'
expect 0 "solve --file $here/eflash_vapour_liquid.solve --values all" '^converged in ' \
  '^  F\.VF +0\.49999' '^  F\.X\("BENZENE"\) +0\.38896' '^  F\.Y\("BENZENE"\) +0\.61103' \
  '^  F\.VFACTOR +0\.0$' '^  F\.ZFACTOR +1\.0$'
# The type job: members, the assignments binding CHEM, the equations.
expect 0 "PROPS_EFLASH --file $here/eflash_type_job.problem" '^members: 79$' \
  '^assignments \(a = 1, b = 0\), pass 1: 36$' '^ +8  CHEM +text "CHEM1"$' \
  '^ +71  NRXN +set \{1\}$' '^step: settled in 3 passes$' \
  'Equilibrium\[1\]' '^views: consistent$'
expect 0 "PROPS_EFLASH_EXT" '^held: PROPS_EFLASH_EXT\.FLASH in the test holder$' '^members: 83$' '^views: consistent$'
# An unknown structure type.
printf 'structure C1 NOSUCH\ninstance F PROPS_EFLASH\n' >"${TMPDIR:-/tmp}/eflash_bad.$$"
expect 2 "solve --file ${TMPDIR:-/tmp}/eflash_bad.$$" 'no structure type NOSUCH'
rm -f "${TMPDIR:-/tmp}/eflash_bad.$$"
[ $fail -eq 0 ] && echo "qzhost and the electrolyte flash: ok"
exit $fail
