#!/usr/bin/env bash
# Names and counts qzhost takes only as the models read them, each refusal
# with exit 2 and one line naming the statement and what to write:
# - a list option named after a substream or a size distribution
#   (SUBSTREAM_PSDNAME, PSD_INTERVALS, PSD_SIZEOFINTERVAL_N), which only a
#   solid port reads: its stem names a substream or size distribution of
#   the problem's solid ports, N a point of that distribution's grid (its
#   count of intervals and one); the name is one value, the count one whole
#   number in digits from 1 to 32766 (the grid, one point more, is an index
#   set of at most 32767), the size one finite number above 0 and within
#   the bounds of the size it gives (SIZES: 0 to 10);
# - a count given an integer parameter or global, written in digits (1e3
#   and 2.0 would be read as 1000 and 2);
# - a path that names no member, answered with the member of that name one
#   part down first (STRMSENSOR.FLASH.VALIDPHASES for
#   STRMSENSOR.VALIDPHASES).
# Called as SCRIPT QZHOST.
source "$(dirname "$0")/../common/qzhost_checks.sh"
streams=$(dirname "$0")/../streams

# row STATUS STDERR ARGS...: `qzhost ARGS` exits with STATUS and writes
# exactly STDERR on stderr.
row() {
  local status=$1 err=$2 got
  shift 2
  qz_exec "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  [ $got -eq "$status" ] && [ "$(cat "$dir/err")" == "$err" ] ||
    { echo "FAIL: qzhost $*: exit $got (expected $status), stderr: $(head -c 400 "$dir/err")"; fail=1; }
}

# --- size-distribution options of a stream without solids ----------------------------------
none='only a solid port (SOLIDPORT) reads an option named after its substream or its size distribution, and the problem holds none'
count='takes one count of size intervals in digits, 1 to 32766'
size='takes one size, a finite number above 0'
while IFS='|' read -r option value why; do
  row 2 "qzhost: --listoption: $why" solve --file "$streams/two_phase_feed.solve" \
    --listoption "S=$option=$value"
done <<EOF_ROWS
NOSUCH_INTERVALS|abc,-1|NOSUCH_INTERVALS $count: "abc,-1"
X_SIZEOFINTERVAL_99999999999999999999|1e308|no list option X_SIZEOFINTERVAL_99999999999999999999: $none
NOSUCH_PSDNAME|Q|no list option NOSUCH_PSDNAME: $none
A_INTERVALS|-7|A_INTERVALS $count: "-7"
A_INTERVALS|7|no list option A_INTERVALS: $none
A_INTERVALS|0|A_INTERVALS $count: "0"
A_INTERVALS|1e3|A_INTERVALS $count: "1e3"
A_INTERVALS|2.0|A_INTERVALS $count: "2.0"
A_INTERVALS|32767|A_INTERVALS $count: "32767"
A_INTERVALS|99999999999999999999|A_INTERVALS $count: "99999999999999999999"
A_INTERVALS|2,3|A_INTERVALS $count: "2,3"
A_SIZEOFINTERVAL_1|0|A_SIZEOFINTERVAL_1 $size: "0"
A_SIZEOFINTERVAL_1|-1e-5|A_SIZEOFINTERVAL_1 $size: "-1e-5"
A_SIZEOFINTERVAL_1|1e999|A_SIZEOFINTERVAL_1 $size: "1e999"
A_SIZEOFINTERVAL_1|nan|A_SIZEOFINTERVAL_1 $size: "nan"
A_SIZEOFINTERVAL_1|0.001|no list option A_SIZEOFINTERVAL_1: $none
NCPSD_PSDNAME|P,Q|NCPSD_PSDNAME takes the one name of substream NCPSD's size distribution: "P,Q"
EOF_ROWS
printf 'listoption S NOSUCH_PSDNAME Q\n' >"$dir/psdname.txt"
row 2 "qzhost: $dir/psdname.txt:1: no list option NOSUCH_PSDNAME: $none" \
  solve --file "$streams/two_phase_feed.solve" --file "$dir/psdname.txt"
cat "$streams/two_phase_feed.solve" "$dir/psdname.txt" >"$dir/psdname.solve"
row 2 "qzhost: $dir/psdname.solve:$(wc -l <"$dir/psdname.solve"): no list option NOSUCH_PSDNAME: $none" \
  solve --file "$dir/psdname.solve"

# --- a solid port's size distribution ----------------------------------------------------
# Substream NCPSD reads NCPSD_PSDNAME: PSD1, of 2 intervals (an option's
# name in any case), so a grid of 3 sizes, each within SIZES' bounds (0 to
# 10): the step assigns what was given.
cat >"$dir/solids.txt" <<'EOF_SOLIDS'
components SOLIDPORT WATER,NACL(S)
listoption SOLIDPORT SUBSTREAM-NAMES NCPSD,CIPSD
set SOLIDPORT.SUBSTREAMNAME NCPSD
listoption SOLIDPORT NCPSD_PSDNAME PSD1
listoption SOLIDPORT psd1_intervals 2
listoption SOLIDPORT PSD1_SIZEOFINTERVAL_1 0.0001
listoption SOLIDPORT PSD1_SIZEOFINTERVAL_2 0.001
listoption SOLIDPORT PSD1_SIZEOFINTERVAL_3 0.01
EOF_SOLIDS
show SOLIDPORT "$(cat "$dir/solids.txt")" '^ +22  PSDNAME +text "PSD1"$' '^ +24  NINTERVALS +integer 2$' \
  '^ +29  SIZES\(1\) +real 0\.0001$' '^ +29  SIZES\(3\) +real 0\.01$' '^step: settled'
reads='they read NCPSD_PSDNAME, PSD1_INTERVALS and PSD1_SIZEOFINTERVAL_1 to PSD1_SIZEOFINTERVAL_3'
while IFS='|' read -r line why; do
  { cat "$dir/solids.txt"; echo "$line"; } >"$dir/more.txt"
  row 2 "qzhost: $dir/more.txt:9: $why" --file "$dir/more.txt" SOLIDPORT
done <<EOF_ROWS
listoption SOLIDPORT CIPSD_PSDNAME PSD2|no list option CIPSD_PSDNAME: CIPSD names no substream of the problem's solid ports; $reads
listoption SOLIDPORT PSD2_INTERVALS 3|no list option PSD2_INTERVALS: PSD2 names no size distribution of the problem's solid ports; $reads
listoption SOLIDPORT PSD1_SIZEOFINTERVAL_4 0.1|no list option PSD1_SIZEOFINTERVAL_4: the grid of PSD1 has 3 point(s); $reads
listoption SOLIDPORT PSD1_SIZEOFINTERVAL_99999999999999999999 0.1|no list option PSD1_SIZEOFINTERVAL_99999999999999999999: the grid of PSD1 has 3 point(s); $reads
listoption SOLIDPORT PSD1_SIZEOFINTERVAL_2 20|PSD1_SIZEOFINTERVAL_2 20 is above the upper bound 10.0 of SOLIDPORT.SIZES(2), the size it gives: write a size above 0 and at most 10.0
EOF_ROWS
# Without its substream's name the port reads none of them.
grep -v SUBSTREAMNAME "$dir/solids.txt" >"$dir/unnamed.txt"
row 2 "qzhost: $dir/unnamed.txt:3: no list option NCPSD_PSDNAME: NCPSD names no substream of the problem's solid ports; they read none: set SOLIDPORT.SUBSTREAMNAME to the substream's name" \
  --file "$dir/unnamed.txt" SOLIDPORT

# --- counts in digits ----------------------------------------------------------------------
row 2 'qzhost: --global: NPTSMWD takes a whole number written in digits, not "1e3" (write 1000)' \
  solve --file "$streams/polymer_two_phase_feed.solve" --global NPTSMWD=1e3
row 2 'qzhost: --global: NPTSMWD takes a whole number written in digits, not "2.0" (write 2)' \
  solve --file "$streams/polymer_two_phase_feed.solve" --global NPTSMWD=2.0
row 0 '' solve --file "$streams/polymer_two_phase_feed.solve" --global NPTSMWD=1000
printf 'set TIMEDATA.NPTS 1e1\n' >"$dir/npts.txt"
row 2 "qzhost: $dir/npts.txt:1: TIMEDATA.NPTS takes a whole number written in digits, not \"1e1\" (write 10)" \
  --file "$dir/npts.txt" TIMEDATA
show TIMEDATA 'set TIMEDATA.NPTS +12' '^ +5  NPTS +integer 1  \(the user.s value stands\)$' \
  'X\(396\)'

# --- a member one part down ----------------------------------------------------------------
printf 'set STRMSENSOR.VALIDPHASES Vapor-Liquid-Liquid\n' >"$dir/sensor.txt"
row 2 "qzhost: $dir/sensor.txt:1: no parameter, option, set or variable STRMSENSOR.VALIDPHASES (did you mean STRMSENSOR.FLASH.VALIDPHASES, STRMSENSOR.PHASES or STRMSENSOR.COMPBASIS?)" \
  --file "$dir/sensor.txt" STRMSENSOR
row 2 'qzhost: --set: no parameter, option, set or variable SEN.VALIDPHASES (did you mean SEN.FLASH.VALIDPHASES or SEN.PHASES?)' \
  solve --instance SEN=STRMSENSOR --set SEN.VALIDPHASES=Vapor-Liquid-Liquid
show STRMSENSOR 'set STRMSENSOR.FLASH.VALIDPHASES Vapor-Liquid-Liquid' '^step: settled'

[ $fail -eq 0 ] && echo "qzhost names and counts as read: ok"
exit $fail
