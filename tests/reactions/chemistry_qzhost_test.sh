#!/usr/bin/env bash
# qzhost and the chemistry's derived members: the electrolyte flash's
# equilibrium solved with P1, P2 and RXNSET left to the chemistry.
set -uo pipefail
qzhost=$1
file=$2
source "$(dirname "$0")/../common/qzhost_checks.sh"
out=$(qz_exec solve --values all --file "$file" 2>&1); status=$?
fail=0
[ $status -eq 0 ] || { echo "FAIL: exit $status"; echo "$out"; fail=1; }
for line in '^converged in ' '^  F\.SF\(1\) +0\.053923514' '^  F\.EXT\(1\) +0\.085651815' \
            '^  F\.X\("NA\+"\) +0\.090533711'; do
  grep -qE -- "$line" <<<"$out" || { echo "FAIL: no line matches '$line'"; echo "$out"; fail=1; }
done
[ $fail -eq 0 ] && echo "qzhost chemistry derived sets: ok"
exit $fail
