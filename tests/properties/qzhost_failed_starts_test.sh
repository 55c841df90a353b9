#!/usr/bin/env bash
# A start the user gives that Newton fails from, where the ordinary start
# fails too: the solve ends "not converged" with the given start's verdict
# and shows that start's last iterate, the state its verdict speaks of.
# That iterate is what the same file shows with the iteration limit set to
# twice the iterations the given start ran (the stability line names
# them): a start given has half the limit, and where its share ends it the
# ordinary start, failing too, leaves its last iterate standing.
source "$(dirname "$0")/../common/qzhost_checks.sh"

file=$files/flash2_no_state_given_start.solve
out=$(qz_exec solve --file "$file" --values all 2>&1); status=$?
[ $status -ne 0 ] || { echo "FAIL: exit 0 where no state holds the problem"; fail=1; }
line=$(grep -m1 '^stability: the start given did not converge' <<<"$out")
why=$(sed -E 's/^stability: the start given did not converge \((.*\(iteration ([0-9]+)\))\), nor did the ordinary start.*/\1/' <<<"$line")
n=$(sed -E 's/.*\(iteration ([0-9]+)\)$/\1/' <<<"$why")
if [ -z "$line" ] || ! [[ "$n" =~ ^[0-9]+$ ]]; then
  echo "FAIL: no line saying both starts failed"; echo "$out" | head -20; exit 1
fi
grep -qxF "not converged: $why" <<<"$out" ||
  { echo "FAIL: the verdict is not the given start's ($why)"; fail=1; }
limited=$(qz_exec solve --file "$file" --values all --max-iterations "$((2 * n))" 2>&1)
values() { sed -n '/^values/,$p' <<<"$1" | grep -E '^  F\.(T|P|VF|LF|X\(|Y\(|H) '; }
shown=$(values "$out")
[ -n "$shown" ] || { echo "FAIL: no values shown"; fail=1; }
[ "$shown" = "$(values "$limited")" ] ||
  { echo "FAIL: the values shown are not the given start's last iterate"; diff <(echo "$shown") <(values "$limited"); fail=1; }
[ $fail -eq 0 ] && echo "qzhost failed starts: ok"
exit $fail
