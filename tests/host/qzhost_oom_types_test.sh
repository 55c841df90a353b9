#!/usr/bin/env bash
# qzhost's type jobs where memory runs out while the types are built: every
# run ends with exit 0, or with exit 1 and the one line "qzhost: out of
# memory while ..." on stderr, never an abort, a second line or a message
# of the C++ runtime. The jobs: WORKSTREAM, MATERIALSTREAM and
# POLYMERSTREAM, under every limit of the address space (ulimit -v, KiB)
# from the least at which the program loads (found by bisection: below it
# the loader itself fails) in steps of 50 KiB up to the least at which all
# three succeed (found the same way, and at least 22000), and the job of
# every type at every fourth of those limits; a run the bisections meet
# that ends otherwise fails the test as well. Then the solve of SOLVE-FILE
# in steps of 50 KiB from that least limit up to the first that solves
# it: each run ends in the one line (below it the references cannot be
# bound, the problem not built, the routine libraries not mapped), and
# some run runs out while building the problem and some while solving it.
# Not under the sanitizers, whose shadow memory no such limit leaves room
# for.
set -uo pipefail
qzhost=$1
solveFile=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# run LIMIT ARGS...: sets got to "ok", "oom" (the one line, exit 1),
# "noload" (the loader failed), or FAIL with what happened; stderr is left
# in err. The outcome is read in the shell: a run costs one process of the
# script's besides qzhost's.
oomLine=$'^qzhost: out of memory while [a-z ]+\n$'
run() {
  local limit=$1 status
  shift
  (ulimit -v "$limit" && exec "$qzhost" "$@") >"$dir/out" 2>"$dir/err"
  status=$?
  err=
  IFS= read -r -d '' err <"$dir/err"
  if [ $status -eq 0 ] && [ -z "$err" ]; then
    got=ok
  elif [ $status -eq 1 ] && [[ $err =~ $oomLine ]]; then
    got=oom
  elif [ $status -eq 127 ]; then  # the loader (its own words, "out of memory" among them)
    got=noload
  else
    got="FAIL: ulimit -v $limit; qzhost $*: exit $status, stderr: $(head -c 300 "$dir/err" | tr '\n' '|'),"
    got+=" stdout: $(grep -m 1 '^not converged' "$dir/out" | head -c 300)"
  fi
}

# least PREDICATE LOW HIGH ARGS...: the least limit in (LOW, HIGH] at which
# the run's outcome is not "noload" (PREDICATE loads) or is "ok" (PREDICATE
# ok), to 50 KiB. Runs only in $(...), so a FAIL it meets goes to
# $dir/fails, which fails the test below.
least() {
  local what=$1 low=$2 high=$3 mid
  shift 3
  while [ $((high - low)) -gt 50 ]; do
    mid=$(((low + high) / 2))
    run $mid "$@"
    case $what:$got in
      loads:noload | ok:noload | ok:oom) low=$mid ;;
      loads:FAIL* | ok:FAIL*) echo "$got" >>"$dir/fails"; low=$mid ;;
      *) high=$mid ;;
    esac
  done
  echo $high
}

loads=$(least loads 4000 22000 WORKSTREAM)
top=22000
for type in WORKSTREAM MATERIALSTREAM POLYMERSTREAM; do
  fits=$(least ok "$loads" 131072 $type)
  [ "$fits" -gt $top ] && top=$fits
done
if [ -s "$dir/fails" ]; then
  cat "$dir/fails"
  fail=1
fi
runs=0
counts=""
for type in WORKSTREAM MATERIALSTREAM POLYMERSTREAM; do
  oom=0
  for ((limit = loads; limit <= top; limit += 50)); do
    run $limit $type
    runs=$((runs + 1))
    case $got in
      ok) ;;
      oom) oom=$((oom + 1)) ;;
      noload) [ $limit -gt $((loads + 200)) ] && { echo "FAIL: $type does not load at $limit KiB"; fail=1; } ;;
      *) echo "$got"; fail=1 ;;
    esac
  done
  # The sweep must reach the failures it is about.
  [ $oom -gt 0 ] || { echo "FAIL: $type never ran out of memory from $loads KiB"; fail=1; }
  counts+=" $type $oom;"
done
for ((limit = loads; limit <= top; limit += 200)); do
  run $limit
  runs=$((runs + 1))
  case $got in
    ok | oom | noload) ;;
    *) echo "$got"; fail=1 ;;
  esac
done

# A solve short of memory says so, whatever ran out: not an unbound
# reference, nor a routine library that could not be loaded (a procedure
# call failed, and the run "not converged").
building=0 solving=0 solved=0
for ((limit = loads; limit <= top + 2000; limit += 50)); do
  run $limit solve --file "$solveFile"
  runs=$((runs + 1))
  case $got in
    ok) solved=1; break ;;
    oom) [[ $err == *'while building the problem'$'\n' ]] && building=1
         [[ $err == *'while solving the problem'$'\n' ]] && solving=1 ;;
    noload) [ $limit -gt $((loads + 200)) ] && { echo "FAIL: solve does not load at $limit KiB"; fail=1; } ;;
    *) echo "$got"; fail=1 ;;
  esac
done
[ $solved -eq 1 ] || { echo "FAIL: $solveFile not solved within $((top + 2000)) KiB"; fail=1; }
[ $building -eq 1 ] || { echo "FAIL: no limit ran out of memory while building $solveFile"; fail=1; }
[ $solving -eq 1 ] || { echo "FAIL: no limit ran out of memory while solving $solveFile"; fail=1; }

[ $fail -eq 0 ] &&
  echo "qzhost type jobs out of memory: ok ($runs runs from $loads to $top KiB; runs out of memory:${counts%;})"
exit $fail
