#!/usr/bin/env bash
# qzhost's type job on a problem file: it exits 0 and shows what each check
# asks for.
#   qzhost_pass_test.sh QZHOST "ARGS" CHECK...
# A check is a regular expression one line must match whole; prefixed
# "1:", a line of the assignment step's first pass (from its heading to the
# second pass's); prefixed "!1:", one that no line of the first pass may
# match.
set -uo pipefail
qzhost=$1 args=$2
shift 2
source "$(dirname "$0")/../common/qzhost_checks.sh"
out=$(eval "\"$qzhost\" $args" 2>&1) || { echo "FAIL: qzhost $args: exit $?"; echo "$out"; exit 1; }
first=$(sed -n '/^assignments (a = 1, b = 0), pass 1: /,/^assignments (a = 1, b = 0), pass 2: /p' <<<"$out")
[ -n "$first" ] || { echo "FAIL: no first pass"; echo "$out"; exit 1; }
fail=0
for check in "$@"; do
  case $check in
    '!1:'*) grep -qE -- "^${check#!1:}\$" <<<"$first" &&
              { echo "FAIL: a line of the first pass matches '${check#!1:}'"; fail=1; } ;;
    '1:'*) grep -qE -- "^${check#1:}\$" <<<"$first" ||
             { echo "FAIL: no line of the first pass matches '${check#1:}'"; fail=1; } ;;
    *) grep -qE -- "^${check}\$" <<<"$out" || { echo "FAIL: no line matches '$check'"; fail=1; } ;;
  esac
done
[ $fail -eq 0 ] && echo "ok" || echo "$out" | head -20
exit $fail
