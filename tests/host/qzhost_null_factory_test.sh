#!/usr/bin/env bash
# A factory that gives no object (its block refused: the first request of
# the run fails, QZHOST_TEST_FAIL_ALLOCATION=1) ends the type job and the
# solve with exit 1 and the one line that names the factory, never a
# crash; solve --json writes the refusal's document with that line.
set -uo pipefail
qzhost=$1
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# check WHAT EXPECTED-STDOUT ARGS...: exit 1, the one line on stderr.
check() {
  local what=$1 want=$2 got
  shift 2
  QZHOST_TEST_FAIL_ALLOCATION=1 "$qzhost" "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  [ $got -eq 1 ] || { echo "FAIL: $what: exit $got, expected 1"; fail=1; }
  [ "$(cat "$dir/err")" == "qzhost: WORKSTREAMFactory returned null" ] ||
    { echo "FAIL: $what: stderr: $(head -c 300 "$dir/err")"; fail=1; }
  [ "$(cat "$dir/out")" == "$want" ] ||
    { echo "FAIL: $what: stdout: $(head -c 300 "$dir/out")"; fail=1; }
}

check "type job" "" WORKSTREAM
check "solve" "" solve --instance S=WORKSTREAM
check "solve --json" '{
  "status": "failed",
  "exit code": 1,
  "message": "WORKSTREAMFactory returned null"
}' solve --instance S=WORKSTREAM --json

[ $fail -eq 0 ] && echo "qzhost null factory: ok"
exit $fail
