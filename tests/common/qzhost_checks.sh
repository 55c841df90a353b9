# What the suites' scripts check of qzhost's output, for `source` from a
# script called as SCRIPT QZHOST [FILES]. What the caller has not set
# before, this sets: qzhost (the program, QZHOST), files (the folder of its
# problem files: FILES, else the script's own folder), dir (a scratch
# folder, removed on exit) and fail (0), which a failed check sets to 1.
set -uo pipefail
qzhost=${qzhost:-$1}
files=${files:-${2:-$(dirname "$0")}}
fail=${fail:-0}
if [ -z "${dir:-}" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi

# qz_expect STATUS "ARGS" PATTERN...: `qzhost ARGS` exits with STATUS and
# every pattern matches a line of what it prints.
qz_expect() {
  local status=$1 args=$2; shift 2
  local out got
  out=$(eval "\"$qzhost\" $args" 2>&1); got=$?
  if [ $got -ne "$status" ]; then
    echo "FAIL: $args: exit $got, expected $status"; echo "$out"; fail=1; return
  fi
  local pattern
  for pattern in "$@"; do
    grep -qE -- "$pattern" <<<"$out" || { echo "FAIL: $args: no line matches '$pattern'"; echo "$out"; fail=1; }
  done
}

# qz_refused WHAT STDERR STDOUT ARGS...: `qzhost ARGS` exits 1 with the one
# line STDERR on stderr and exactly STDOUT on stdout (a test hook in the
# caller's environment, VAR=1 qz_refused ..., reaches qzhost); WHAT names
# the run in a failure.
qz_refused() {
  local what=$1 err=$2 want=$3 got
  shift 3
  "$qzhost" "$@" >"$dir/out" 2>"$dir/err"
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
qz_solve() {
  local prefix=$1 tolerance=$2 file=$3; shift 3
  local out status
  out=$("$qzhost" solve --file "$files/$file" --values all ${solve_options[@]+"${solve_options[@]}"} 2>&1)
  status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL: solve $file: exit $status"; echo "$out"; fail=1; return
  fi
  grep -q '^converged in ' <<<"$out" || { echo "FAIL: $file: not converged"; echo "$out"; fail=1; }
  qz_values "$out" "$prefix" "$tolerance" "$file" "$@"
}

# qz_values OUT PREFIX TOLERANCE FILE NAME=VALUE...: each value PREFIX.NAME
# that `--values all` printed in OUT lies within TOLERANCE of the expected
# one, relative (an expected 0: absolute); FILE names the run in a failure.
qz_values() {
  local out=$1 prefix=$2 tolerance=$3 file=$4; shift 4
  local pair name want got
  for pair in "$@"; do
    name=${pair%%=*}; want=${pair#*=}
    got=$(awk -v n="$prefix.$name" '$1 == n { print $2; exit }' <<<"$out")
    if [ -z "$got" ] || ! awk -v g="$got" -v w="$want" -v t="$tolerance" \
        'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w; if (s == 0) s = 1; exit !(d / s <= t) }'; then
      echo "FAIL: $file: $name = '$got', expected $want"; fail=1
    fi
  done
}

# show TYPE FILE-TEXT PATTERN...: `qzhost TYPE --file` exits 0 and every
# pattern matches a line.
show() {
  local type=$1 text=$2; shift 2
  printf '%s\n' "$text" >"$dir/$type.txt"
  local out status
  out=$("$qzhost" "$type" --file "$dir/$type.txt" 2>&1)
  status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL: $type --file: exit $status"; echo "$out"; fail=1; return
  fi
  local pattern
  for pattern in "$@"; do
    grep -qE -- "$pattern" <<<"$out" || { echo "FAIL: $type --file: no line matches '$pattern'"; fail=1; }
  done
}
