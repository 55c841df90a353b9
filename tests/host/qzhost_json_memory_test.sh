#!/usr/bin/env bash
# qzhost solve --json where memory runs out while the document is written:
# the run ends with exit 1, nothing on stdout and one line on stderr,
# "qzhost: out of memory while writing the results", never an abort or half
# a document. Where it runs out earlier, the one line and, as for every
# other refusal, the refusal's document on stdout ("failed", exit code 1,
# the line as its message). Thirty two-phase feeds (bench/gen_flowsheet.sh), and 300
# vapour-only feeds (their phase columns empty), each under a limit of the
# address space (ulimit -v, KiB): the least limit at which the run succeeds
# is found by bisection; just below it the document no longer fits. Every
# run on the way either succeeds with a whole document or ends in that one
# line (whatever it was doing). Not under the sanitizers, whose shadow
# memory no such limit leaves room for.
set -uo pipefail
qzhost=$1
generator=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sh "$generator" feeds 30 >"$dir/two-phase.solve"
awk 'BEGIN {
  for (i = 1; i <= 300; ++i) {
    s = "S" i
    print "instance " s " MATERIALSTREAM"
    print "components " s " BENZENE,TOLUENE"
    print "set " s ".VALIDPHASES Vapor-Only"
    print "fix " s ".FR 100"
    print "fix " s ".FCR(\"BENZENE\") 60"
    print "fix " s ".FCR(\"TOLUENE\") 40"
    print "fix " s ".T 100"
    print "fix " s ".P 1"
  }
}' >"$dir/vapour.solve"

# run LIMIT: with $file, "ok" (a document to its end), "writing" (memory ran out while writing the results),
# "earlier" (while doing something else), or FAIL with what happened.
run() {
  local got
  (ulimit -v "$1" && exec "$qzhost" solve --file "$file" --json) >"$dir/out" 2>"$dir/err"
  got=$?
  if [ $got -eq 0 ] && [ "$(tail -n 1 "$dir/out")" == "}" ]; then
    echo ok
  elif [ $got -eq 1 ] && [ "$(wc -l <"$dir/err")" -eq 1 ] &&
       grep -qE '^qzhost: out of memory while [a-z ]+$' "$dir/err"; then
    if grep -q 'while writing the results$' "$dir/err"; then
      [ ! -s "$dir/out" ] && echo writing || echo "FAIL: ulimit -v $1: $(wc -c <"$dir/out") bytes on stdout while writing the results"
    elif python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
line = open(sys.argv[2]).read().strip()
assert d == {"status": "failed", "exit code": 1, "message": line[len("qzhost: "):]}, d' "$dir/out" "$dir/err" 2>/dev/null; then
      echo earlier
    else
      echo "FAIL: ulimit -v $1: $(cat "$dir/err"), and no refusal's document: $(head -c 300 "$dir/out")"
    fi
  else
    echo "FAIL: ulimit -v $1: exit $got, $(wc -c <"$dir/out") bytes on stdout, stderr: $(head -c 300 "$dir/err")"
  fi
}

# bisect FILE: the least limit at which FILE's document fits, and the
# runs below it.
bisect() {
  file=$1
  local low=16000 high=131072 mid got limit writing=0
  got=$(run $high)
  [ "$got" == ok ] || { echo "FAIL: $file: no document within $high KiB: $got"; fail=1; return; }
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
  for limit in $((high - 250)) $((high - 500)) $((high - 1000)) $((high - 2000)); do
    got=$(run $limit)
    case $got in
      writing) writing=1 ;;
      ok | earlier) ;;
      *) echo "$got"; fail=1 ;;
    esac
  done
  python3 -c 'import json, sys; assert json.load(sys.stdin)["converged"]' < <(run $high >/dev/null; cat "$dir/out") ||
    { echo "FAIL: $file: the document within $high KiB"; fail=1; }
  [ $writing -eq 1 ] || { echo "FAIL: $file: below $high KiB memory never ran out while writing the results"; fail=1; }
  fits+=" ${file##*/} from $high KiB;"
}

fits=""
bisect "$dir/two-phase.solve"
bisect "$dir/vapour.solve"
[ $fail -eq 0 ] && echo "qzhost --json out of memory: ok (the documents fit:${fits%;})"
exit $fail
