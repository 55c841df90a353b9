#!/usr/bin/env bash
# The control blocks through qzhost: the time-data problem files solved by
# `qzhost solve --file` at their `time` to the values worked out by hand
# (the file's header gives them), and the time-data, assay and blend types
# shown by `qzhost TYPE --file`.
set -uo pipefail
qzhost=$1
files=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# solve FILE NAME=VALUE...: exit 0, "converged", and each value within 1e-9.
solve() {
  local file=$1; shift
  local out
  if ! out=$("$qzhost" solve --file "$files/$file" 2>&1); then
    echo "FAIL: solve $file: exit $?"; echo "$out"; fail=1; return
  fi
  grep -q '^converged in ' <<<"$out" || { echo "FAIL: $file: not converged"; echo "$out"; fail=1; }
  local pair name want got
  for pair in "$@"; do
    name=${pair%%=*}; want=${pair#*=}
    got=$(awk -v n="T.$name" '$1 == n { print $2; exit }' <<<"$out")
    if [ -z "$got" ] || ! awk -v g="$got" -v w="$want" \
        'BEGIN { d = g - w; if (d < 0) d = -d; exit !(d <= 1e-9) }'; then
      echo "FAIL: $file: $name = '$got', expected $want"; fail=1
    fi
  done
}

solve timedata_step.solve OUTPUT_=2 TIME1=10 TIME2=5 TIMESEC=15
solve timedata_cycle.solve OUTPUT_=1.5 FRACTIME=0.16666666666666667 TIMESEC=5

# Without the time statement the time is 0: the first point.
out=$("$qzhost" solve --file "$files/timedata_step.solve" --time 0 --value T.TIMESEC=0 \
  --value T.TIME1=0 --value T.TIME2=0 2>&1)
got=$(awk '$1 == "T.OUTPUT_" { print $2; exit }' <<<"$out")
[ "$got" = "1.0" ] || [ "$got" = "1" ] || { echo "FAIL: time 0: OUTPUT_ = '$got'"; echo "$out"; fail=1; }

# A time that is no number is refused with its file and line.
printf 'instance T TIMEDATA\ntime soon\n' >"$dir/bad.solve"
out=$("$qzhost" solve --file "$dir/bad.solve" 2>&1)
code=$?
[ $code -eq 2 ] && grep -q 'bad.solve:2: "soon" is no finite decimal number' <<<"$out" ||
  { echo "FAIL: time soon: exit $code"; echo "$out"; fail=1; }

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

show TIMEDATA "set TIMEDATA.NPTS 3
set TIMEDATA.SAMPLE_TIME 10
set TIMEDATA.CYCLE Yes" '^step: settled in [1-4] pass' '^views: consistent$' 'QZ_Eqn7'
# The assay and blend, held in the test holder as its member FLASH: their
# references reach the holder's bases, molar weights and volumes.
for type in ASSAY BLEND; do
  show "$type" "components $type BENZENE,TOLUENE
set $type.FLOWBASIS StdVol" "^held: $type\.FLASH in the test holder\$" \
    '^step: settled in [1-4] pass' '^views: consistent$' 'QZ_Eqn2'
done

exit $fail
