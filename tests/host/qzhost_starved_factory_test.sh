#!/usr/bin/env bash
# A factory whose block the system refuses (QZHOST_TEST_STARVE_FACTORY:
# the factory runs with no room left in the address space) gives null,
# and that null is out of memory: exit 1 and the one line "qzhost: out of
# memory while ...", not "the factory returned null" (a factory that gives
# no object for another reason). solve --json writes the refusal's
# document with the same words. Not under the sanitizers, whose allocator
# does not return null. Called as SCRIPT QZHOST_TEST_SERVER: the tests'
# build of qzhost, the one that reads the hook.
source "$(dirname "$0")/../common/qzhost_checks.sh"

QZHOST_TEST_STARVE_FACTORY=1 qz_refused "type job" "qzhost: out of memory while making the types" \
  "" WORKSTREAM
QZHOST_TEST_STARVE_FACTORY=1 qz_refused "solve --json" \
  "qzhost: out of memory while building the problem" '{
  "status": "failed",
  "exit code": 1,
  "message": "out of memory while building the problem"
}' solve --instance S=WORKSTREAM --json

[ $fail -eq 0 ] && echo "qzhost starved factory: ok"
exit $fail
