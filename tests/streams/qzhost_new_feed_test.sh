#!/usr/bin/env bash
# qzhost MATERIALSTREAM --file: a new feed stream of two components settles
# in two passes; PFLASH2(1) is its only element and the element option 127
# reaches it in the second pass (not in the first, which made it).
set -uo pipefail
qzhost=$1
file=$2
source "$(dirname "$0")/../common/qzhost_checks.sh"
out=$(qz_exec --file "$file" MATERIALSTREAM 2>&1); status=$?
fail=0
[ $status -eq 0 ] || { echo "FAIL: exit $status"; fail=1; }
pass2=$(grep -n '^assignments (a = 1, b = 0), pass 2: ' <<<"$out" | cut -d: -f1)
option=$(grep -n '^ *127  PFLASH2(1)\.FLASHBASIS  *text "Equation"$' <<<"$out" | cut -d: -f1)
[ -n "$pass2" ] || { echo "FAIL: no second pass"; fail=1; }
if [ -z "$option" ] || [ "$(wc -l <<<"$option")" -ne 1 ] || [ "${option}" -lt "${pass2:-0}" ]; then
  echo "FAIL: 127 is not made once, in the second pass"; fail=1
fi
for line in '^step: settled in 2 passes$' '^  QZ_PFLASH2_SET1 +set \{1\}$' '^elements: 1$' '^  PFLASH2\(1\)$' \
            '^views: consistent$'; do
  grep -qE -- "$line" <<<"$out" || { echo "FAIL: no line matches '$line'"; fail=1; }
done
[ $fail -eq 0 ] && echo "qzhost new feed stream: ok"
[ $fail -eq 0 ] || echo "$out" | head -5
exit $fail
