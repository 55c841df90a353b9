#!/usr/bin/env bash
# qzhost solve --file FILE: exits 0, prints its Newton iterations (the
# first at 0: the initialisation step may leave nothing to do) and a
# converged solution, and every PATH=VALUE given after the file within 1e-6
# relative (a value printed as "S.F  100.0", also on the line of a group of
# matched variables, "FEED.FEED.F = S.IN_F.F  100.0").
set -uo pipefail
qzhost=$1
file=$2
shift 2
source "$(dirname "$0")/../common/qzhost_checks.sh"
out=$(qz_exec solve --file "$file" --values all 2>&1); status=$?
fail=0
[ $status -eq 0 ] || { echo "FAIL: exit $status"; fail=1; }
grep -qE '^iteration +0: ' <<<"$out" || { echo "FAIL: no Newton iterations"; fail=1; }
grep -qE '^converged in [0-9]+ iterations?:' <<<"$out" || { echo "FAIL: not converged"; fail=1; }
for pair in "$@"; do
  path=${pair%=*}
  want=${pair##*=}
  got=$(awk -v p="$path" '
    /^values:/ { on = 1; next }
    on { for (i = 1; i <= NF; ++i) if ($i == p) { v = ""
           for (k = i + 1; k <= NF; ++k) if ($k ~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/) v = $k
           print v; exit } }' <<<"$out")
  if [ -z "$got" ]; then echo "FAIL: no value of $path"; fail=1; continue; fi
  awk -v g="$got" -v w="$want" 'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w;
       if (s < 1) s = 1e-300 + (s == 0 ? 1 : s); exit !(d <= 1e-6 * s) }' ||
    { echo "FAIL: $path is $got, expected $want"; fail=1; }
done
[ $fail -eq 0 ] && echo "qzhost solve $(basename "$file"): ok"
[ $fail -eq 0 ] || echo "$out" | head -20
exit $fail
