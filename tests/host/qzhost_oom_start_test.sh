#!/usr/bin/env bash
# An address space with room to load qzhost but not for its stack's pages
# and the held-back reserve (576 KiB past what it maps at start) ends the
# run before anything else with exit 1 and the one line "qzhost: out of
# memory while starting", never a fault of a stack that cannot grow. The
# limit is found from a probe: the least limit (ulimit -v, KiB, to 10 KiB)
# at which the program loads; 200 KiB past it leaves the loaded program
# less than the 576 KiB it asks for at start, whatever the probe's error.
# Then the solve of SOLVE-FILE from 2000 to 2100 KiB past that limit, in
# steps of 10 KiB, where the stack pages taken at start leave no room to
# build the problem: each run ends with the one line, never with a fault
# of the stack the property routines would otherwise grow there (without
# the pages taken at start, runs near 2040 KiB past it fault).
# The same with solve --json, from the least limit up: every run ends with
# the one line and the refusal's document (nothing on stdout while writing
# the results), made without the heap, or with its own answer (a whole
# document; for a file that does not exist, its refusal), never an abort:
# in steps of 5 KiB over the first 200 KiB past the limit, where the line
# is written before any reserve is held (a document made on the heap there
# ended the run with "terminate called"), then in steps of 25 KiB until the
# run gives its answer. Not under the sanitizers, whose shadow memory no
# such limit leaves room for.
set -uo pipefail
qzhost=$1
solveFile=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# run LIMIT ARGS...: the exit status; stderr in $dir/err and in err. The
# outcomes are read in the shell: a run costs one process of the script's
# besides qzhost's.
run() {
  local limit=$1 status
  shift
  (ulimit -v "$limit" && exec "$qzhost" "$@") >/dev/null 2>"$dir/err"
  status=$?
  err=
  IFS= read -r -d '' err <"$dir/err"
  return $status
}
oomLine=$'^qzhost: out of memory while [a-z ]+\n$'

# The least limit in (low, high] at which the loader does not fail (127).
low=4000 high=65536
while [ $((high - low)) -gt 10 ]; do
  mid=$(((low + high) / 2))
  run $mid WORKSTREAM
  if [ $? -eq 127 ]; then low=$mid; else high=$mid; fi
done

limit=$((high + 200))
for args in "WORKSTREAM" "solve --instance S=WORKSTREAM"; do
  # shellcheck disable=SC2086
  run $limit $args
  got=$?
  [ $got -eq 1 ] || { echo "FAIL: ulimit -v $limit; qzhost $args: exit $got, expected 1"; fail=1; }
  [ "$err" == $'qzhost: out of memory while starting\n' ] ||
    { echo "FAIL: ulimit -v $limit; qzhost $args: stderr: $(head -c 300 "$dir/err")"; fail=1; }
done

for ((at = high + 2000; at <= high + 2100; at += 10)); do
  run $at solve --file "$solveFile"
  got=$?
  [ $got -eq 1 ] && [[ $err =~ $oomLine ]] ||
    { echo "FAIL: ulimit -v $at; qzhost solve: exit $got, stderr: $(head -c 300 "$dir/err")"; fail=1; }
done

# json LIMIT FILE: `solve --file FILE --json` under LIMIT; sets got to "oom" (the one
# line, and the refusal's document unless the results were being
# written), "answer" (exit 0 and a whole document, or exit 2 and the
# refusal's document), or FAIL with what happened.
json() {
  local limit=$1 file=$2 status line doing out=
  (ulimit -v "$limit" && exec "$qzhost" solve --file "$file" --json) >"$dir/out" 2>"$dir/err"
  status=$?
  line=
  IFS= read -r -d '' line <"$dir/err"
  while [[ $line == *$'\n' ]]; do line=${line%$'\n'}; done
  IFS= read -r -d '' out <"$dir/out"
  local last=${out%$'\n'}
  last=${last##*$'\n'}
  got=answer
  if [ $status -eq 1 ] && [[ $line =~ ^qzhost:\ out\ of\ memory\ while\ [a-z\ ]+$ ]]; then
    got=oom
    doing=${line#qzhost: out of memory while }
    while [[ $out == *$'\n' ]]; do out=${out%$'\n'}; done
    if [ "$doing" == "writing the results" ]; then
      [ ! -s "$dir/out" ] && return
    elif [ "$out" == "$(printf '{\n  "status": "failed",\n  "exit code": 1,\n  "message": "%s"\n}' "${line#qzhost: }")" ]; then
      return
    fi
  elif [ $status -eq 0 ] && [ "$last" == "}" ] && [[ $out == *'"converged": true'* ]]; then
    return
  elif [ $status -eq 2 ] && [ "$line" == "qzhost: cannot read $file: No such file or directory" ] &&
       [[ $'\n'$out == *$'\n''  "status": "refused",'$'\n'* ]]; then
    return
  fi
  got="FAIL: ulimit -v $limit; qzhost solve --file $file --json: exit $status, stderr: $(head -c 300 "$dir/err"), stdout: $(head -c 300 "$dir/out")"
}

missing=$dir/no-such-file.solve
for file in "$solveFile" "$missing"; do
  answered=0
  for ((at = high; at <= high + 8000 && answered == 0; at += at < high + 200 ? 5 : 25)); do
    json $at "$file"
    case $got in
      oom) ;;
      answer) answered=$at ;;
      *) echo "$got"; fail=1 ;;
    esac
  done
  [ $answered -gt 0 ] || { echo "FAIL: qzhost solve --file $file --json gave no answer up to $((high + 8000)) KiB"; fail=1; }
done

[ $fail -eq 0 ] && echo "qzhost out of memory while starting: ok (loads at $high KiB, run at $limit)"
exit $fail
