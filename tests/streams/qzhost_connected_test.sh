#!/usr/bin/env bash
# qzhost TYPE's equations in order: the job exits 0, after the line HEAD come
# exactly the given lines (each a regular expression matched whole), then
# the line TAIL; and "views: consistent" follows.
#   qzhost_connected_test.sh QZHOST "ARGS" HEAD TAIL LINE...
set -uo pipefail
qzhost=$1 args=$2 head=$3 tail=$4
shift 4
source "$(dirname "$0")/../common/qzhost_checks.sh"
out=$(eval "\"$qzhost\" $args" 2>&1) || { echo "FAIL: qzhost $args: exit $?"; echo "$out"; exit 1; }
mapfile -t lines <<<"$out"
i=0
while [ $i -lt ${#lines[@]} ] && [ "${lines[$i]}" != "$head" ]; do i=$((i + 1)); done
[ $i -lt ${#lines[@]} ] || { echo "FAIL: no line '$head'"; echo "$out"; exit 1; }
for want in "$@"; do
  i=$((i + 1))
  if ! [[ "${lines[$i]:-}" =~ ^${want}$ ]]; then
    echo "FAIL: line $((i + 1)) is '${lines[$i]:-}', expected /$want/"; exit 1
  fi
done
i=$((i + 1))
[ "${lines[$i]:-}" = "$tail" ] || { echo "FAIL: line $((i + 1)) is '${lines[$i]:-}', expected '$tail'"; exit 1; }
grep -qx 'views: consistent' <<<"$out" || { echo "FAIL: views differ"; echo "$out"; exit 1; }
echo "ok"
