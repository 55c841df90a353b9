#!/usr/bin/env bash
# Records what qzhost prints for every problem file under tests/, as its
# first line says to run it, and the same run with --json: one file of each
# a problem file in OUT, named after its path. Two records of two builds
# compare with `diff -r`:
#   scripts/record_outputs.sh build/ci-release/bin/qzhost /tmp/before
# Run from the repository's root. Exit status is 0; each run's own status
# is the record's last line.
set -uo pipefail
qzhost=${1:?usage: record_outputs.sh QZHOST OUT [EXTRA ARGS...]}
out=${2:?usage: record_outputs.sh QZHOST OUT [EXTRA ARGS...]}
shift 2
mkdir -p "$out"
record() {
  local file=$1 name args
  shift
  name=${file//\//_}
  args=$(head -1 "$file" | sed -n 's/^# qzhost solve\( --file [^ ]*\)\?\(.*\)$/\2/p')
  # The head's own arguments, word by word (none holds a space).
  # shellcheck disable=SC2086
  {
    "$qzhost" solve --file "$file" $args "$@" 2>&1
    echo "exit $?"
  } >"$out/$name.txt"
  # shellcheck disable=SC2086
  {
    "$qzhost" solve --file "$file" $args --json "$@" 2>&1
    echo "exit $?"
  } >"$out/$name.json"
}
export -f record
export qzhost out
find tests -name '*.solve' | sort | xargs -P "${RECORD_JOBS:-4}" -I{} bash -c 'record "$@"' _ {} "$@"
