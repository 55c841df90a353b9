#!/usr/bin/env bash
# A global's value that the build refuses, where no setting waits for a
# later step (the build alone makes the global): the run fails as bad input
# (exit 2) with the one line that names the statement, or the option, and
# what is wrong with the value; not as a problem that did not build.
source "$(dirname "$0")/../common/qzhost_checks.sh"

printf 'instance S MATERIALSTREAM\ncomponents S BENZENE,TOLUENE\nglobal T_MIN abc\n' \
  >"$dir/global.solve"
why='"abc" is no finite decimal number (global T_MIN)'
# where | arguments
while IFS='|' read -r where args; do
  out=$(eval "\"$qzhost\" solve $args" 2>"$dir/err")
  status=$?
  [ $status -eq 2 ] || { echo "FAIL: $args: exit $status, expected 2"; fail=1; }
  [ "$(<"$dir/err")" == "qzhost: $where: $why" ] ||
    { echo "FAIL: $args: stderr is not 'qzhost: $where: $why'"; cat "$dir/err"; fail=1; }
  [ -z "$out" ] || { echo "FAIL: $args: stdout is not empty"; fail=1; }
done <<TABLE
$dir/global.solve:3|--file $dir/global.solve
--global|--instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE --global T_MIN=abc
TABLE

[ $fail -eq 0 ] && echo "qzhost global refusal: ok"
exit $fail
