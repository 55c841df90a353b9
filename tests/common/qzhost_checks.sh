# What the suites' scripts check of qzhost's output, for `source` from a
# script called as SCRIPT QZHOST [FILES]. What the caller has not set
# before, this sets: qzhost (the program, QZHOST), files (the folder of its
# problem files: FILES, else the script's own folder), dir (a scratch
# folder, removed on exit) and fail (0), which a failed check sets to 1.
#
# A process costs: a qzhost under the sanitizers some 30 times what it
# costs optimised, and even a grep or awk some 20 ms. Every case of qzhost
# runs through qz_exec, in a child of one qzhost per script (below); the
# checks read qzhost's output in the shell where that is as exact, and
# start one awk for all the values of a solve.
set -uo pipefail
qzhost=${qzhost:-$1}
files=${files:-${2:-$(dirname "$0")}}
fail=${fail:-0}
if [ -z "${dir:-}" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi

# qz_exec ARGS...: `"$qzhost" ARGS...` with the caller's standard input,
# output and error, folder and exported environment (a hook given as
# VAR=1 qz_exec ... among it, which only the tests' build of qzhost reads);
# its exit status. qz_by tells how it ran: "server" or "direct".
#
# Under the sanitizers a qzhost process's start costs much of what a small
# case costs: the loader relocating the instrumented libraries and the
# registration of their globals. So the script starts the tests' case
# server once, when this file is sourced: qzhost_test_server --serve,
# built with the tests beside qzhost, is qzhost's own code with the tests'
# hooks and a serving loop first (tests/host/qzhost_server). A script that
# tests a hook is given qzhost_test_server as QZHOST, so that its direct
# runs meet the hook too. Each case is a small process, qzhost_test_client,
# that hands the server its arguments, environment, folder and its standard
# descriptors themselves; the server forks a child that goes through
# qzhost's main on them as a fresh process would and exits, everything at
# exit (the sanitizers' checks among it) run for that case, and the client
# exits with the child's status. The server takes one case at a time: a
# case must not wait on another case's output. Cases run directly when the
# server is off (QZ_SERVE=off in the environment) or not built beside
# qzhost (said on stderr). A case the server could not run (the client's
# status 125, with its line on stderr) or a server that did not start or
# ended badly fails the script at its exit. A run that needs a process of
# its own (under a ulimit, or measuring the process) starts "$qzhost"
# directly. With QZ_EXEC_LOG=FILE in the environment each case appends a
# line to FILE: its wall time in milliseconds, the script, how it ran and
# its arguments, to find the cases that cost most.
qz_exec() {
  [ -n "${QZ_EXEC_LOG:-}" ] || { qz_exec_case "$@"; return; }
  local start=$EPOCHREALTIME status
  qz_exec_case "$@"
  status=$?
  local end=$EPOCHREALTIME
  printf '%s\t%s\t%s\t%s\n' $(((${end/./} - ${start/./}) / 1000)) "${0##*/}" "$qz_by" "$*" \
    >>"$QZ_EXEC_LOG"
  return $status
}
qz_exec_case() {
  if [ -n "${qz_socket:-}" ]; then
    qz_by=server
    "$qz_client" "$qz_socket" "$@"
    local status=$?
    [ $status -ne 125 ] || : >>"$dir/.qz_not_run"
    return $status
  fi
  qz_by=direct
  "$qzhost" "$@"
}

# qz_serve: starts the server for qz_exec, unless it runs or is off. The
# script's exit ends it and waits for it (qz_stop, before what the script's
# own EXIT trap does), so that it ends within the script: what it says at
# exit, and the time it took, are the script's.
qz_serve() {
  [ "${QZ_SERVE:-on}" != off ] && [ -z "${qz_server_pid:-}" ] || return 0
  local bin=. ready=
  [[ $qzhost != */* ]] || bin=${qzhost%/*}
  if [ ! -x "$bin/qzhost_test_server" ] || [ ! -x "$bin/qzhost_test_client" ]; then
    echo "qzhost_checks: no case server beside $qzhost (qzhost_test_server and" \
      "qzhost_test_client, built with the tests): every case runs directly" >&2
    return 0
  fi
  qz_client=$bin/qzhost_test_client
  coproc qz_server { exec "$bin/qzhost_test_server" --serve "$dir/.qz_serve"; }
  qz_server_pid=$qz_server_PID
  local -a was=()
  eval "was=($(trap -p EXIT))"
  trap "qz_stop || qz_lost=1; ${was[2]:-}"$'\n''[ -z "${qz_lost:-}" ] || exit 1' EXIT
  read -r -u "${qz_server[0]}" ready
  if [ "$ready" == ready ]; then
    qz_socket=$dir/.qz_serve
  else
    echo "qzhost_checks: the case server did not start: every case runs directly" >&2
  fi
}
# qz_stop: ends the server and waits for it; false, with a line on stderr,
# when it ended badly, or did not start, or a case could not be run.
qz_stop() {
  [ -n "${qz_server_pid:-}" ] || return 0
  local pid=$qz_server_pid status
  [ -z "${qz_server[1]:-}" ] || eval "exec ${qz_server[1]}>&-"
  unset qz_server_pid qz_socket
  wait "$pid"
  status=$?
  if [ $status -ne 0 ]; then
    echo "qzhost_checks: the case server ended with status $status" >&2
    return 1
  fi
  if [ -e "$dir/.qz_not_run" ]; then
    echo "qzhost_checks: a case the server could not run (status 125, its line above)" >&2
    return 1
  fi
}
qz_serve

# qz_sampled: whether this run takes a sample of each long sweep. CTest
# sets QZ_SWEEP=sample for the sanitizer build's run, where each qzhost
# process costs most; the optimised build's run, and a script run by hand,
# take every case.
qz_sampled() { [ "${QZ_SWEEP:-all}" = sample ]; }

# qz_pick CASE...: sets the array picked to the cases a sweep over them
# runs: all of them, or when sampled the first and the last.
qz_pick() {
  picked=("$@")
  if qz_sampled && [ $# -gt 2 ]; then picked=("$1" "${!#}"); fi
}

# qz_pick_lines: the lines of stdin qz_pick would pick, one a line.
qz_pick_lines() {
  local -a lines
  mapfile -t lines
  qz_pick ${lines[@]+"${lines[@]}"}
  [ ${#picked[@]} -eq 0 ] || printf '%s\n' "${picked[@]}"
}

# qz_pick_rows: the rows of a table on stdin (a row's first field, up to a
# space or a bar, its problem file; a file's rows its bases) a sweep over
# them runs: all of them, or when sampled every row of the first file and
# of the last, and the first row of each other file, so that every file
# and every basis stays.
qz_pick_rows() {
  if ! qz_sampled; then
    cat
    return
  fi
  awk -F'[ |]' '$1 == "" { next }
    !($1 in rows) { order[++n] = $1 }
    { rows[$1] = rows[$1] $0 "\n"; if (!($1 in first)) first[$1] = $0 }
    END {
      for (k = 1; k <= n; ++k)
        printf "%s", k == 1 || k == n ? rows[order[k]] : first[order[k]] "\n"
    }'
}

# qz_has TEXT PATTERN: a line of TEXT matches the extended regular
# expression PATTERN, as `grep -qE -- PATTERN <<<"$TEXT"` would say (an
# empty line aside).
qz_has() {
  local -a lines
  local line noglob=0 IFS=$'\n'
  [[ $- == *f* ]] && noglob=1
  set -f
  lines=($1)
  [ $noglob -eq 1 ] || set +f
  for line in "${lines[@]}"; do
    [[ $line =~ $2 ]] && return 0
  done
  return 1
}

# qz_expect STATUS "ARGS" PATTERN...: `qzhost ARGS` exits with STATUS and
# every pattern matches a line of what it prints.
qz_expect() {
  local status=$1 args=$2; shift 2
  local out got
  out=$(eval "qz_exec $args" 2>&1); got=$?
  if [ $got -ne "$status" ]; then
    echo "FAIL: $args: exit $got, expected $status"; echo "$out"; fail=1; return
  fi
  local pattern
  for pattern in "$@"; do
    qz_has "$out" "$pattern" || { echo "FAIL: $args: no line matches '$pattern'"; echo "$out"; fail=1; }
  done
}

# qz_refused WHAT STDERR STDOUT ARGS...: `qzhost ARGS` exits 1 with the one
# line STDERR on stderr and exactly STDOUT on stdout (a test hook in the
# caller's environment, VAR=1 qz_refused ..., reaches the case); WHAT names
# the run in a failure.
qz_refused() {
  local what=$1 err=$2 want=$3 got
  shift 3
  qz_exec "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  [ $got -eq 1 ] || { echo "FAIL: $what: exit $got, expected 1"; fail=1; }
  [ "$(cat "$dir/err")" == "$err" ] ||
    { echo "FAIL: $what: stderr: $(head -c 300 "$dir/err")"; fail=1; }
  [ "$(cat "$dir/out")" == "$want" ] ||
    { echo "FAIL: $what: stdout: $(head -c 300 "$dir/out")"; fail=1; }
}

# qz_solve PREFIX TOLERANCE FILE NAME=VALUE...: `qzhost solve --file` exits
# 0 and converges, and each value PREFIX.NAME lies within TOLERANCE of the
# expected one, relative (an expected 0: absolute), so that an expected
# 1e-14 is not met by 1e-10. Options the caller
# puts in the array solve_options (--set PATH=VALUE ...) go to every solve.
# What qzhost printed is left in qz_out for further checks of the caller.
qz_solve() {
  local prefix=$1 tolerance=$2 file=$3; shift 3
  qz_run "$files/$file"
  if [ $qz_status -ne 0 ]; then
    echo "FAIL: solve $file: exit $qz_status"; echo "$qz_out"; fail=1; return
  fi
  [[ $'\n'$qz_out == *$'\n''converged in '* ]] || { echo "FAIL: $file: not converged"; echo "$qz_out"; fail=1; }
  qz_values "$qz_out" "$prefix" "$tolerance" "$file" "$@"
}

# qz_run FILE: `qzhost solve --file FILE --values all` with the options of
# solve_options; what it printed is left in qz_out, its exit status in
# qz_status. A file of the source tree is solved once for all the checks
# of a script; one of the scratch folder (dir), which a script may write
# anew, each time.
declare -A qz_solved=() qz_exits=()
qz_run() {
  local key=$1
  [ -z "${solve_options+set}" ] || key+=" ${solve_options[*]@Q}"
  if [ -n "${qz_solved[$key]+set}" ]; then
    qz_out=${qz_solved[$key]} qz_status=${qz_exits[$key]}
    return
  fi
  qz_out=$(qz_exec solve --file "$1" --values all ${solve_options[@]+"${solve_options[@]}"} 2>&1)
  qz_status=$?
  [[ $1 == "$dir"/* ]] || qz_solved[$key]=$qz_out qz_exits[$key]=$qz_status
}

# qz_output FILE: what qz_run FILE leaves in qz_out, on stdout.
qz_output() {
  qz_run "$1"
  printf '%s\n' "$qz_out"
}

# qz_values OUT PREFIX TOLERANCE FILE NAME=VALUE...: each value PREFIX.NAME
# that `--values all` printed in OUT (the first line naming it) lies within
# TOLERANCE of the expected one, relative (an expected 0: absolute), and is
# a finite number; FILE names the run in a failure.
qz_values() {
  local out=$1 prefix=$2 tolerance=$3 file=$4; shift 4
  [ $# -gt 0 ] || return 0
  local report
  report=$(awk -v p="$prefix." -v t="$tolerance" -v file="$file" '
    BEGIN {
      for (i = 1; i < ARGC; i++) {
        at = index(ARGV[i], "=")
        name[i] = substr(ARGV[i], 1, at - 1); want[i] = substr(ARGV[i], at + 1)
        wanted[p name[i]] = 1; delete ARGV[i]
      }
      n = ARGC - 1; ARGC = 1
      # A finite decimal number; awk would take "nan" within any tolerance.
      number = "^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?$"
    }
    ($1 in wanted) && !($1 in got) { got[$1] = $2 }
    END {
      for (i = 1; i <= n; i++) {
        g = got[p name[i]]; w = want[i] + 0; d = g - w; if (d < 0) d = -d
        s = w < 0 ? -w : w; if (s == 0) s = 1
        if (g !~ number || !(d / s <= t)) printf "FAIL: %s: %s = \047%s\047, expected %s\n", file, name[i], g, want[i]
      }
    }' "$@" <<<"$out")
  [ -z "$report" ] || { echo "$report"; fail=1; }
}

# qz_alike WHAT NAME-A OUT-A NAME-B OUT-B TOLERANCE SCALE PATH...: each PATH
# has a finite value in both outputs (the first line that names it), and
# the two differ by at most TOLERANCE times the larger of |B's| and SCALE,
# or times 1 when SCALE is "absolute"; WHAT, NAME-A and NAME-B name them
# in a failure.
qz_alike() {
  local what=$1 nameA=$2 nameB=$4 tolerance=$6 scale=$7 report
  printf '%s\n' "$3" >"$dir/alike.a"
  printf '%s\n' "$5" >"$dir/alike.b"
  shift 7
  report=$(awk -v what="$what" -v na="$nameA" -v nb="$nameB" -v t="$tolerance" -v scale="$scale" '
    BEGIN {
      for (i = 3; i < ARGC; i++) { name[i - 2] = ARGV[i]; delete ARGV[i] }
      n = ARGC - 3; ARGC = 3
      number = "^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?$"
    }
    FILENAME == ARGV[1] && !($1 in x) { x[$1] = $2 }
    FILENAME == ARGV[2] && !($1 in y) { y[$1] = $2 }
    END {
      for (i = 1; i <= n; i++) {
        a = x[name[i]]; b = y[name[i]]; d = a - b; if (d < 0) d = -d
        s = 1
        if (scale != "absolute") { s = b < 0 ? -b : b; if (s < scale + 0) s = scale + 0 }
        if (a !~ number || b !~ number || !(d <= t * s))
          printf "FAIL: %s: %s is \047%s\047 %s, \047%s\047 %s\n", what, name[i], a, na, b, nb
      }
    }' "$dir/alike.a" "$dir/alike.b" "$@")
  [ -z "$report" ] || { echo "$report"; fail=1; }
}

# show TYPE FILE-TEXT PATTERN...: `qzhost TYPE --file` exits 0 and every
# pattern matches a line.
show() {
  local type=$1 text=$2; shift 2
  printf '%s\n' "$text" >"$dir/$type.txt"
  local out status
  out=$(qz_exec "$type" --file "$dir/$type.txt" 2>&1)
  status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL: $type --file: exit $status"; echo "$out"; fail=1; return
  fi
  local pattern
  for pattern in "$@"; do
    qz_has "$out" "$pattern" || { echo "FAIL: $type --file: no line matches '$pattern'"; fail=1; }
  done
}
