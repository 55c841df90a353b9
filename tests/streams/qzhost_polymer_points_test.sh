#!/usr/bin/env bash
# qzhost and the polymer stream: its 314 members in registration order
# (the 47 links, IN_F and OUT_P of port kind 1, each internal index set
# right before its array, RSET, QZ_RARRAY_SET1, RARRAY and N last), and the
# points of polymer_points.problem in the first pass of the step (252 and
# 253: 10^(0.05 i) truncated, 89 distinct values), again with UPPER 99999
# (the last point truncated to 99998), -5 (no point, RSET empty) and 0
# (every point 0).
set -uo pipefail
qzhost=$1
problem=$2
fail=0
source "$(dirname "$0")/../common/qzhost_checks.sh"
check() {  # check NAME OUTPUT PATTERN...: each extended pattern matches a line
  local name=$1 out=$2
  shift 2
  for line in "$@"; do
    grep -qE -- "$line" <<<"$out" || { echo "FAIL ($name): no line matches '$line'"; fail=1; }
  done
}

out=$(qz_exec POLYMERSTREAM 2>&1) || { echo "FAIL: qzhost POLYMERSTREAM exits $?"; fail=1; }
members=$(awk '/^members: /{on=1; next} /^assignments /{on=0} on' <<<"$out" | awk '{print $1}')
[ "$(wc -l <<<"$members")" -eq 314 ] || { echo "FAIL: $(wc -l <<<"$members") member lines"; fail=1; }
check members "$out" '^members: 314$' '^  IN_F +port +MATERIALPORTRP  dir 4 \(input port\)  port kind 1 \(material stream\)  Input, \(Optional\)$' \
  '^  OUT_P +port +MATERIALPORTRP  dir 8 \(output port\)  port kind 1 \(material stream\)  Output, \(Optional\)$'
[ "$(sed -n 1p <<<"$members")" = ASEFLOW_SCALE ] || { echo "FAIL: ASEFLOW_SCALE is not first"; fail=1; }
[ "$(sed -n 48p <<<"$members")" = IN_F ] || { echo "FAIL: IN_F is not after the 47 links"; fail=1; }
[ "$(tail -4 <<<"$members" | tr '\n' ' ')" = "RSET QZ_RARRAY_SET1 RARRAY N " ] ||
  { echo "FAIL: the last four are not RSET QZ_RARRAY_SET1 RARRAY N"; fail=1; }
for array in PVAP PLIQ PLIQW PFLASH2 PFLASH2W PFLASH3 SSENSOR RARRAY; do
  grep -qx -A1 "QZ_${array}_SET1" <<<"$members" &&
    [ "$(grep -x -A1 "QZ_${array}_SET1" <<<"$members" | sed -n 2p)" = "$array" ] ||
    { echo "FAIL: QZ_${array}_SET1 is not right before $array"; fail=1; }
done

# The first pass of the step on the problem, with one more statement.
first_pass() {
  local file
  file=$(mktemp)
  cat "$problem" >"$file"
  [ $# -gt 0 ] && echo "$1" >>"$file"
  local all
  all=$(qz_exec --file "$file" POLYMERSTREAM 2>&1) || { echo "FAIL: qzhost exits $? ($*)"; fail=1; }
  rm -f "$file"
  awk '/^assignments \(a = 1, b = 0\), pass 1: /{on=1; next} /^assignments /{on=0} on' <<<"$all"
  grep -E '^step: ' <<<"$all"
}

out=$(first_pass)
check points "$out" '^ +251  RSET +set \{\}$' '^ +252  RARRAY\(1\) +integer 1$' \
  '^ +252  RARRAY\(6\) +integer 1$' '^ +252  RARRAY\(7\) +integer 2$' \
  '^ +252  RARRAY\(20\) +integer 10$' '^ +252  RARRAY\(100\) +integer 100000$' \
  '^ +253  RSET +set \{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, .*, 100000\}$' \
  '^step: settled in 2 passes$'
[ "$(grep -cE '^ +252  ' <<<"$out")" -eq 100 ] || { echo "FAIL: not 100 points"; fail=1; }
rset=$(grep -E '^ +253  RSET ' <<<"$out" | sed 's/.*{//; s/}//' | tr ',' '\n' | wc -l)
[ "$rset" -eq 89 ] || { echo "FAIL: RSET of $rset members"; fail=1; }

out=$(first_pass "global UPPER 99999")
check "UPPER 99999" "$out" '^ +252  RARRAY\(100\) +integer 99998$'
out=$(first_pass "global UPPER -5")
check "UPPER -5" "$out" '^ +253  RSET +set \{\}$'
! grep -qE '^ +252  ' <<<"$out" || { echo "FAIL (UPPER -5): a point is assigned"; fail=1; }
out=$(first_pass "global UPPER 0")
check "UPPER 0" "$out" '^ +252  RARRAY\(1\) +integer 0$' '^ +252  RARRAY\(100\) +integer 0$' \
  '^ +253  RSET +set \{0\}$'
[ "$(grep -cE '^ +252  .* integer 0$' <<<"$out")" -eq 100 ] || { echo "FAIL (UPPER 0): not 100 zeros"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost polymer stream members and points: ok"
exit $fail
