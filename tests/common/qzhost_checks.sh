# What the suites' scripts check of qzhost's output, for `source`: the
# caller sets qzhost (the program), files (the folder of its problem
# files), dir (a scratch folder) and fail (0), which a failed check sets
# to 1.

# qz_solve PREFIX TOLERANCE FILE NAME=VALUE...: `qzhost solve --file` exits
# 0 and converges, and each value PREFIX.NAME lies within TOLERANCE of the
# expected one, relative (an expected 0: absolute), so that an expected
# 1e-14 is not met by 1e-10. Options the caller
# puts in the array solve_options (--set PATH=VALUE ...) go to every solve.
qz_solve() {
  local prefix=$1 tolerance=$2 file=$3; shift 3
  local out
  if ! out=$("$qzhost" solve --file "$files/$file" --values all ${solve_options[@]+"${solve_options[@]}"} 2>&1); then
    echo "FAIL: solve $file: exit $?"; echo "$out"; fail=1; return
  fi
  grep -q '^converged in ' <<<"$out" || { echo "FAIL: $file: not converged"; echo "$out"; fail=1; }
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
  local out
  if ! out=$("$qzhost" "$type" --file "$dir/$type.txt" 2>&1); then
    echo "FAIL: $type --file: exit $?"; echo "$out"; fail=1; return
  fi
  local pattern
  for pattern in "$@"; do
    grep -qE -- "$pattern" <<<"$out" || { echo "FAIL: $type --file: no line matches '$pattern'"; fail=1; }
  done
}
