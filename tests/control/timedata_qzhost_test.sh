#!/usr/bin/env bash
# The control blocks through qzhost: the time-data problem files solved by
# `qzhost solve --file` at their `time` to the values worked out by hand
# (the file's header gives them), and the time-data, assay and blend types
# shown by `qzhost TYPE --file`.

# The checks (tests/common/qzhost_checks.sh); solve FILE NAME=VALUE...:
# each value of T within 1e-9 relative.
source "$(dirname "$0")/../common/qzhost_checks.sh"
solve() { qz_solve T 1e-9 "$@"; }

solve timedata_step.solve OUTPUT_=2 TIME1=10 TIME2=5 TIMESEC=15
solve timedata_cycle.solve OUTPUT_=1.5 FRACTIME=0.16666666666666667 TIMESEC=5

# Without the time statement the time is 0: the first point.
grep -v '^time ' "$files/timedata_step.solve" >"$dir/notime.solve"
out=$(qz_exec solve --file "$dir/notime.solve" 2>&1)
got=$(awk '$1 == "T.OUTPUT_" { print $2; exit }' <<<"$out")
[ "$got" = "1.0" ] || [ "$got" = "1" ] || { echo "FAIL: time 0: OUTPUT_ = '$got'"; echo "$out"; fail=1; }

# A time that is no number is refused with its file and line.
printf 'instance T TIMEDATA\ntime soon\n' >"$dir/bad.solve"
out=$(qz_exec solve --file "$dir/bad.solve" 2>&1)
code=$?
[ $code -eq 2 ] && grep -q 'bad.solve:2: "soon" is no finite decimal number' <<<"$out" ||
  { echo "FAIL: time soon: exit $code"; echo "$out"; fail=1; }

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
