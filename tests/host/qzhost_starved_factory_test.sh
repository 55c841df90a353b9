#!/usr/bin/env bash
# A factory whose block the system refuses (QZHOST_TEST_STARVE_FACTORY:
# the factory runs with no room left in the address space) gives null,
# and that null is out of memory: exit 1 and the one line "qzhost: out of
# memory while ...", not "the factory returned null" (a factory that gives
# no object for another reason). solve --json writes the refusal's
# document with the same words. Not under the sanitizers, whose allocator
# does not return null.
set -uo pipefail
qzhost=$1
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# check WHAT WHILE EXPECTED-STDOUT ARGS...: exit 1, the one line on stderr.
check() {
  local what=$1 doing=$2 want=$3 got
  shift 3
  QZHOST_TEST_STARVE_FACTORY=1 "$qzhost" "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  [ $got -eq 1 ] || { echo "FAIL: $what: exit $got, expected 1"; fail=1; }
  [ "$(cat "$dir/err")" == "qzhost: out of memory while $doing" ] ||
    { echo "FAIL: $what: stderr: $(head -c 300 "$dir/err")"; fail=1; }
  [ "$(cat "$dir/out")" == "$want" ] ||
    { echo "FAIL: $what: stdout: $(head -c 300 "$dir/out")"; fail=1; }
}

check "type job" "making the types" "" WORKSTREAM
check "solve --json" "building the problem" '{
  "status": "failed",
  "exit code": 1,
  "message": "out of memory while building the problem"
}' solve --instance S=WORKSTREAM --json

[ $fail -eq 0 ] && echo "qzhost starved factory: ok"
exit $fail
