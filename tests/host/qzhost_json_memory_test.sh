#!/usr/bin/env bash
# qzhost solve --json where memory runs out while the document is written:
# the run ends with exit 1, nothing on stdout and one line on stderr,
# "qzhost: out of memory while writing the results", never an abort or half
# a document. Thirty two-phase feeds (bench/gen_flowsheet.sh) under a
# limit of the address space (ulimit -v, KiB): the least limit at which the
# run succeeds is found by bisection; just below it the document no longer
# fits. Every run on the way either succeeds with a whole document or ends
# in that one line (whatever it was doing). Not under the sanitizers, whose
# shadow memory no such limit leaves room for.
set -uo pipefail
qzhost=$1
generator=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sh "$generator" feeds 30 >"$dir/feeds.solve"

# run LIMIT: "ok" (a document to its end), "writing" (memory ran out while writing the results),
# "earlier" (while doing something else), or FAIL with what happened.
run() {
  local got
  (ulimit -v "$1" && exec "$qzhost" solve --file "$dir/feeds.solve" --json) >"$dir/out" 2>"$dir/err"
  got=$?
  if [ $got -eq 0 ] && [ "$(tail -n 1 "$dir/out")" == "}" ]; then
    echo ok
  elif [ $got -eq 1 ] && [ ! -s "$dir/out" ] && [ "$(wc -l <"$dir/err")" -eq 1 ] &&
       grep -qE '^qzhost: out of memory while [a-z ]+$' "$dir/err"; then
    grep -q 'while writing the results$' "$dir/err" && echo writing || echo earlier
  else
    echo "FAIL: ulimit -v $1: exit $got, $(wc -c <"$dir/out") bytes on stdout, stderr: $(head -c 300 "$dir/err")"
  fi
}

low=16000 high=131072
[ "$(run $high)" == ok ] || { echo "FAIL: no document within $high KiB: $(run $high)"; exit 1; }
while [ $((high - low)) -gt 250 ]; do
  mid=$(((low + high) / 2))
  got=$(run $mid)
  case $got in
    ok) high=$mid ;;
    writing | earlier) low=$mid ;;
    *) echo "$got"; fail=1; low=$mid ;;
  esac
done
# Just below the least limit that fits, the document is what does not fit.
writing=0
for limit in $((high - 250)) $((high - 500)) $((high - 1000)) $((high - 2000)); do
  got=$(run $limit)
  case $got in
    writing) writing=1 ;;
    ok | earlier) ;;
    *) echo "$got"; fail=1 ;;
  esac
done
python3 -c 'import json, sys; assert json.load(sys.stdin)["converged"]' < <(run $high >/dev/null; cat "$dir/out") ||
  { echo "FAIL: the document within $high KiB"; fail=1; }
[ $writing -eq 1 ] || { echo "FAIL: below $high KiB memory never ran out while writing the results"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost --json out of memory: ok (the document fits from $high KiB on)"
exit $fail
