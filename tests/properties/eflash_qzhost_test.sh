#!/usr/bin/env bash
# qzhost and the electrolyte flash: the two problem files solved (a reaction
# at equilibrium in the liquid, vapour and liquid without reactions), and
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
expect 0 "solve --file $here/eflash_reaction.solve" \
  '^degrees of freedom: 23 equations, 23 unknowns: square$' '^converged in ' \
  '^  F\.X\("N-PENTANE"\) +0\.5$' '^  F\.EXT\(1\) +0\.5$' '^  F\.GEN\("N-PENTANE"\) +-0\.5$' \
  '^  F\.MWL +79\.1635$' '^  F\.RHOL +8\.0712953' '^  F\.RHOML +638\.9519' '^  F\.HT +-0\.02899357'
expect 0 "solve --file $here/eflash_vapour_liquid.solve" '^converged in ' \
  '^  F\.VF +0\.49999' '^  F\.X\("BENZENE"\) +0\.38896' '^  F\.Y\("BENZENE"\) +0\.61103' \
  '^  F\.VFACTOR +0\.0$' '^  F\.ZFACTOR +1\.0$'
# The type job: members, the assignments binding CHEM, the equations.
expect 0 "PROPS_EFLASH --file $here/eflash_type_job.txt" '^members: 79$' \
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
