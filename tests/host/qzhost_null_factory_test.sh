#!/usr/bin/env bash
# A factory that gives no object (its block refused: the first request of
# the run fails, QZHOST_TEST_FAIL_ALLOCATION=1) ends the type job and the
# solve with exit 1 and the one line that names the factory, never a
# crash; solve --json writes the refusal's document with that line. Called
# as SCRIPT QZHOST_TEST_SERVER: the tests' build of qzhost, the one that
# reads the hook.
source "$(dirname "$0")/../common/qzhost_checks.sh"

line="qzhost: WORKSTREAMFactory returned null"
QZHOST_TEST_FAIL_ALLOCATION=1 qz_refused "type job" "$line" "" WORKSTREAM
QZHOST_TEST_FAIL_ALLOCATION=1 qz_refused "solve" "$line" "" solve --instance S=WORKSTREAM
QZHOST_TEST_FAIL_ALLOCATION=1 qz_refused "solve --json" "$line" '{
  "status": "failed",
  "exit code": 1,
  "message": "WORKSTREAMFactory returned null"
}' solve --instance S=WORKSTREAM --json

[ $fail -eq 0 ] && echo "qzhost null factory: ok"
exit $fail
