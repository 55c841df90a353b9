#!/usr/bin/env bash
# qzhost --value-type NAME: one value type's attributes as the host
# initialised them; an unknown name is one line on stderr and exit code 2.
set -uo pipefail
qzhost=$1
fail=0
source "$(dirname "$0")/../common/qzhost_checks.sh"

expect() {  # expect NAME PATTERN...: every pattern matches a line of the output
  local name=$1; shift
  local out
  if ! out=$(qz_exec --value-type "$name" 2>&1); then echo "FAIL: $name: exit $?"; echo "$out"; fail=1; return; fi
  for pattern in "$@"; do
    if ! grep -qE -- "$pattern" <<<"$out"; then echo "FAIL: $name: no line matches '$pattern'"; echo "$out"; fail=1; fi
  done
}

expect MOLEFRACTION_WIDE '^QZ_MOLEFRACTION_WIDE: real variable, base QZ_MOLEFRACTION$' \
  '^  value +real 0\.5$' '^  lower +real 0\.0$' '^  upper +real 1e\+30$' \
  '^  quantity +text "MoleFraction"$' '^  unit +text "kmol/kmol"$' '^  row/column +85/1$' \
  '^  scale +real 1\.0$'
expect qz_flow_mol '^QZ_FLOW_MOL: ' '^  value +real 10\.0$' '^  upper +real 10000000000\.0$'
expect POLKINETICSTYPE '^  value +text "Free-Radical"$' \
  '^  valid +set \{"", "Free-Radical", "Zeigler Natta"\}$'
expect TIMESCALERPARAMETER '^QZ_TIMESCALERPARAMETER: real parameter, base QZ_REALPARAMETER$' \
  '^  value +real 3600\.0$' '^  description +"Seconds per model time unit"$'
expect INTEGERPARAMETER0_VEXRXNBASECFG '^  value +integer 0$'

err=$(qz_exec --value-type NOSUCHTYPE 2>&1 >/dev/null); status=$?
if [ $status -ne 2 ]; then echo "FAIL: unknown name: exit $status, expected 2"; fail=1; fi
if [ "$(wc -l <<<"$err")" -ne 1 ] || ! grep -q 'unknown value type NOSUCHTYPE' <<<"$err"; then
  echo "FAIL: unknown name: stderr '$err'"; fail=1
fi
qz_exec --value-type >/dev/null 2>&1; status=$?
if [ $status -ne 2 ]; then echo "FAIL: missing name: exit $status, expected 2"; fail=1; fi

[ $fail -eq 0 ] && echo "qzhost --value-type: ok"
exit $fail
