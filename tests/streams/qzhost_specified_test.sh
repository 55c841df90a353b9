#!/usr/bin/env bash
# qzhost MATERIALSTREAM --file: what a new feed stream of two components
# specified, after the assignment step, with the numbers that set it: the
# total and component flows, T and P Fixed (default FEEDSPEC), the inlet's AV
# 1.0 and Fixed, flows bounded below by 0, the start fractions at 1/2 (the
# ports' own defaults beaten); a user's fixed T beats 194.
set -uo pipefail
qzhost=$1
file=$2
fail=0
source "$(dirname "$0")/../common/qzhost_checks.sh"
out=$(qz_exec --file "$file" MATERIALSTREAM 2>&1); status=$?
[ $status -eq 0 ] || { echo "FAIL: exit $status"; fail=1; }
specified=$(sed -n '/^specified by MATERIALSTREAM: /,$p' <<<"$out")
[ -n "$specified" ] || { echo "FAIL: no list of what the stream specified"; fail=1; }
expect() {
  grep -qE -- "$1" <<<"$specified" || { echo "FAIL: no line matches '$1'"; fail=1; }
}
fixed='spec 4 \(Fixed\)'
expect "^  FR\.SPEC +$fixed +170 stands$"
for c in BENZENE TOLUENE; do
  expect "^  FCR\(\"$c\"\)\.SPEC +$fixed +199 stands$"
  expect "^  FCR\(\"$c\"\)\.LOWER +real 0\.0 kmol/hr +163 stands$"
  expect "^  FC\(\"$c\"\)\.LOWER +real 0\.0 kmol/hr +157 stands$"
  expect "^  IN_F\.Z\(\"$c\"\) +real 0\.5 kmol/kmol +73 stands$"
  # each with its unit (none for the standard-liquid-volume fraction)
  for row in 'ZR 99 kmol/kmol' 'ZMR 100 kg/kg' 'ZVLSTDR 101' 'ZN 102 kmol/kmol' 'ZMN 103 kg/kg'; do
    set -- $row
    expect "^  $1\(\"$c\"\) +real 0\.5${3:+ $3} +$2 stands$"
  done
done
expect "^  T\.SPEC +$fixed +194 stands$"
expect "^  P\.SPEC +$fixed +195 stands$"
expect "^  IN_F\.AV +real 1\.0 +205 stands$"
expect "^  IN_F\.AV\.SPEC +$fixed +206 stands$"
expect "^  F\.LOWER +real 0\.0 kmol/hr +149 stands$"
expect "^  FR\.LOWER +real 0\.0 kmol/hr +153 stands$"
# The inlet's own start fractions lose to the stream's 73 in every pass.
grep -qE '^ +[0-9]+  IN_F\.Z\("BENZENE"\) +real 0\.5 kmol/kmol  \(beaten by a higher precedence\)$' <<<"$out" ||
  { echo "FAIL: the inlet's own start fraction is not shown beaten"; fail=1; }

user=$dir/user.problem
{ cat "$file"; echo "fix MATERIALSTREAM.T 300"; } >"$user"
out=$(qz_exec --file "$user" MATERIALSTREAM 2>&1) || { echo "FAIL: exit $? with T fixed"; fail=1; }
grep -qE "^  T\.SPEC +$fixed +194 beaten by the user$" <<<"$out" ||
  { echo "FAIL: the user's T does not beat 194"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost specified by a new feed: ok"
exit $fail
