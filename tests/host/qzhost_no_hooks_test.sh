#!/usr/bin/env bash
# The qzhost a user runs reads no test hook: a variable left in a user's
# environment never turns a run into a false failure. With each variable
# the tests' build of qzhost reads (tests/host/qzhost_server) set, qzhost,
# each run a process of its own, exits 0 and prints byte for byte what it
# prints without it; the tests' build, given the same variable, takes the
# hook's path, so the variable is the live one. Neither qzhost nor a shared
# object beside it (the plug-in, the host, the routine and system
# libraries) holds the hooks' prefix QZHOST_TEST_ at all. Called as SCRIPT
# QZHOST QZHOST_TEST_SERVER.
set -uo pipefail
qzhost=$1
tests_qzhost=$2
feed=$(cd "$(dirname "$0")/../streams" && pwd)/two_phase_feed.solve
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
hooks=(QZHOST_TEST_FAIL_ALLOCATION QZHOST_TEST_STARVE_FACTORY QZHOST_TEST_SERVE)
unset_hooks=()
for hook in "${hooks[@]}"; do unset_hooks+=(-u "$hook"); done
# The starved factory's block is refused only where malloc gives null: not
# under the sanitizers.
sanitized=0
grep -qa __asan_init "$tests_qzhost" && sanitized=1

# hook | value | the tests' build's line with it (- where it has none) | arguments
while IFS='|' read -r hook value line args; do
  eval "set -- $args"
  env "${unset_hooks[@]}" "$qzhost" "$@" >"$dir/out.plain" 2>"$dir/err.plain" </dev/null
  got=$?
  [ $got -eq 0 ] || { echo "FAIL: qzhost $args: exit $got without a hook"; fail=1; continue; }
  env "${unset_hooks[@]}" "$hook=$value" "$qzhost" "$@" >"$dir/out" 2>"$dir/err" </dev/null
  got=$?
  [ $got -eq 0 ] && cmp -s "$dir/out" "$dir/out.plain" && cmp -s "$dir/err" "$dir/err.plain" ||
    { echo "FAIL: qzhost $args with $hook=$value: exit $got, stderr: $(head -c 300 "$dir/err")"; fail=1; }
  [ "$line" != - ] || continue
  [ "$hook" != QZHOST_TEST_STARVE_FACTORY ] || [ $sanitized -eq 0 ] || continue
  env "${unset_hooks[@]}" "$hook=$value" "$tests_qzhost" "$@" >"$dir/out" 2>"$dir/err" </dev/null
  got=$?
  [ $got -eq 1 ] && [ "$(cat "$dir/err")" == "$line" ] ||
    { echo "FAIL: the tests' build, $args with $hook=$value: exit $got, stderr: $(head -c 300 "$dir/err")"; fail=1; }
done <<TABLE
QZHOST_TEST_FAIL_ALLOCATION|1|qzhost: WORKSTREAMFactory returned null|WORKSTREAM
QZHOST_TEST_FAIL_ALLOCATION|1|qzhost: MATERIALSTREAMFactory returned null|solve --file "$feed"
QZHOST_TEST_FAIL_ALLOCATION|1|qzhost: out of memory while making the types|--value-type TEMPERATURE
QZHOST_TEST_STARVE_FACTORY|1|qzhost: out of memory while making the types|WORKSTREAM
QZHOST_TEST_STARVE_FACTORY||qzhost: out of memory while building the problem|solve --file "$feed" --json
QZHOST_TEST_SERVE|1|-|solve --file "$feed"
TABLE

# The product's files hold no hook's name; the tests' build does, so the
# search finds one where it is.
grep -qa QZHOST_TEST_ "$tests_qzhost" || { echo "FAIL: no hook's name found in $tests_qzhost"; fail=1; }
for file in "$qzhost" "$(dirname "$qzhost")"/*.so; do
  ! grep -qa QZHOST_TEST_ "$file" || { echo "FAIL: $file holds a test hook's name"; fail=1; }
done

[ $fail -eq 0 ] && echo "qzhost reads no test hook: ok"
exit $fail
