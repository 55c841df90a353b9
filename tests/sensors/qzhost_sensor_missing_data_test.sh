#!/usr/bin/env bash
# A stream sensor whose selected properties lack data names every one that
# cannot be measured, and why, in its one refusal: the solve stops at its
# starting point, each failing property's reason numbered once, the
# routine that gave it beside it; a property that can be measured is not
# named; one failing property keeps the single-call words. --json carries
# the same message.
#
# Called as SCRIPT QZHOST.
source "$(dirname "$0")/../common/qzhost_checks.sh"

# The routines' data (platform/routines/README.md): only N-PENTANE,
# N-HEXANE, N-HEPTANE, METHANOL and ETHANOL have a cetane number; the
# aqueous species (NA+, CL-) have no specific gravity, which the volume
# fractions of every petroleum property need (so the cetane number of a
# list holding them fails on that first); the pH needs water.
cetane_bt="Cetane Number (CETANENO) needs each member's cetane number: BENZENE, TOLUENE have none in the component data (flag 3); routine wql YW55IF_gpipz"
ph="the pH needs water in the composition, which holds none (flag 4); routine wql YW55IF_gpiph"
sg="Specific Gravity (60/60 F) (SG) needs each member's specific gravity 60/60 F: NA+, CL- have none in the component data (flag 3); routine wql YW55IF_gpipz"
cetane_ions="Cetane Number (CETANENO) needs each member's specific gravity 60/60 F: NA+, CL- have none in the component data (flag 3); routine wql YW55IF_gpipz"

# The stream's components and flows (kmol/hr) | VALIDPHASES | PROPERTYLIST
# | the refusal after "not converged: at the starting point: ".
while IFS='|' read -r flows phases properties want; do
  {
    echo "instance S MATERIALSTREAM"
    echo "components S $(sed 's/=[0-9.]*//g' <<<"$flows")"
    echo "set S.VALIDPHASES $phases"
    echo "set S.SENSORACTIVE Yes"
    echo "set S.SSENSOR(1).PROPERTYLIST \"$properties\""
    echo "fix S.FR 100"
    tr ',' '\n' <<<"$flows" | sed 's/^\(.*\)=\(.*\)$/fix S.FCR("\1") \2/'
    echo "fix S.T 25"
    echo "fix S.P 1"
  } >"$dir/sensor.solve"
  want="not converged: at the starting point: $want"
  out=$(qz_exec solve --file "$dir/sensor.solve" 2>&1)
  status=$?
  [ $status -eq 1 ] && grep -qxF -- "$want" <<<"$out" && ! grep -q '^converged' <<<"$out" ||
    { echo "FAIL: $properties on $flows: exit $status"; grep '^not converged' <<<"$out"; fail=1; }
  doc=$(qz_exec solve --file "$dir/sensor.solve" --json 2>/dev/null)
  python3 -c 'import json, sys
r = json.loads(sys.argv[1])
assert r["status"] == "not converged" and r["message"] == sys.argv[2], r["message"]' \
    "$doc" "${want#not converged: }" ||
    { echo "FAIL: $properties on $flows: the JSON message"; fail=1; }
done <<TABLE
BENZENE=60,TOLUENE=40|Vapor-Only|Cetane Number|a procedure call failed: $cetane_bt
BENZENE=60,TOLUENE=40|Vapor-Only|Cetane Number,pH|procedure calls failed: (1) $cetane_bt; (2) $ph
BENZENE=60,TOLUENE=40|Vapor-Only|Heat Capacity,pH,Critical Temperature,Cetane Number|procedure calls failed: (1) $cetane_bt; (2) $ph
TOLUENE=98,NA+=1,CL-=1|Liquid-Only|Cetane Number,pH,Specific Gravity (60/60 F)|procedure calls failed: (1) $sg; (2) $cetane_ions; (3) $ph
TABLE

[ $fail -eq 0 ] && echo "sensor missing data: ok"
exit $fail
