#!/usr/bin/env bash
# run.sh QZHOST FILES OUT: every grid file's output (text, and --json)
# into OUT, JOBS at a time (4), each run cut at 120 s (exit 124).
qz=${1:?usage: run.sh QZHOST FILES OUT}
files=${2:?usage: run.sh QZHOST FILES OUT}
out=${3:?usage: run.sh QZHOST FILES OUT}
mkdir -p "$out"
export qz out
ls "$files"/*.solve | xargs -P "${JOBS:-4}" -I{} bash -c 'f={}; b=$(basename "$f" .solve)
  { timeout 120 "$qz" solve --file "$f" 2>&1; echo "exit $?"; } >"$out/$b.txt"
  { timeout 120 "$qz" solve --file "$f" --json 2>&1; echo "exit $?"; } >"$out/$b.json"'
