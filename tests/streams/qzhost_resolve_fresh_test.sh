#!/usr/bin/env bash
# A re-solve from the last answer of a step across a phase boundary, whose
# start given Newton does not converge from: the solve says so, takes the
# ordinary start, and ends where the same file solves without its value
# statements, every unknown within 1e-9 of max(1, |x|) (both meet the
# equations from the same start). FILE's head derives S1 by hand: each
# PATH=VALUE after it within 1e-4 relative (the heads' four figures; a 0
# within 1e-9).
set -uo pipefail
qzhost=$1
file=$2
shift 2
source "$(dirname "$0")/../common/qzhost_checks.sh"
grep -v '^value ' "$file" >"$dir/fresh.solve"
qz_exec solve --file "$file" --json >"$dir/again.json" 2>/dev/null
qz_exec solve --file "$dir/fresh.solve" --json >"$dir/fresh.json" 2>/dev/null
python3 - "$dir/again.json" "$dir/fresh.json" "$@" <<'PY' || fail=1
import json, sys
again, fresh = (json.load(open(p)) for p in sys.argv[1:3])
if not again["converged"] or not fresh["converged"]:
    print("FAIL: converged: re-solve %s, fresh %s" % (again["converged"], fresh["converged"]))
    sys.exit(1)
bad = 0
if not any(l.endswith("; solved again from the ordinary start") for l in again["stability"]):
    print("FAIL: no line saying the ordinary start was taken: %s" % again["stability"])
    bad = 1
for path, v in fresh["values"].items():
    if v["fixed"] or v["in no equation"] or not isinstance(v["value"], float):
        continue
    got = again["values"][path]["value"]
    if abs(got - v["value"]) > 1e-9 * max(1.0, abs(v["value"])):
        print("FAIL: %s: re-solve %r, fresh %r" % (path, got, v["value"]))
        bad = 1
for pair in sys.argv[3:]:
    path, want = pair.rsplit("=", 1)
    got, want = again["values"][path]["value"], float(want)
    if abs(got - want) > (1e-4 * abs(want) if want else 1e-9):
        print("FAIL: %s is %r, by hand %r" % (path, got, want))
        bad = 1
sys.exit(bad)
PY
[ $fail -eq 0 ] && echo "qzhost re-solve $(basename "$file"): ok"
exit $fail
