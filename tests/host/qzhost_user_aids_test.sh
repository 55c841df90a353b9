#!/usr/bin/env bash
# What qzhost solve says besides the solution: a warning for an array
# element the file left at the type's fixed default, the incipient phase
# of a bubble or dew point, the closest members for a misspelt path, the
# count of connections, and messages on stderr after the lines printed
# before them.
set -uo pipefail
source "$(dirname "$0")/../common/qzhost_checks.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)

# A stream over three components whose file fixes FCR for two: the third
# keeps the type's fixed default, 10 kmol/hr, and the file does not say so.
cat >"$dir/water.solve" <<'END'
instance S MATERIALSTREAM
components S BENZENE,TOLUENE,WATER
set S.VALIDPHASES Vapor-Liquid
fix S.FR 100
fix S.FCR("BENZENE") 50
fix S.FCR("TOLUENE") 50
fix S.T 95
fix S.P 1
END
qz_expect 0 "solve --file $dir/water.solve" \
  '^qzhost: warning: S\.FCR\("WATER"\) keeps the type'"'"'s fixed default 10 kmol/hr \(the file fixes S\.FCR for 2 of 3 components\)$'
# Every element fixed by the file, or one freed: no warning.
for extra in '--fix S.FCR("WATER")=0' '--free S.FCR("WATER")'; do
  out=$(qz_exec solve --file "$dir/water.solve" $extra 2>&1)
  if grep -q 'keeps the type' <<<"$out"; then echo "FAIL: $extra: warned"; echo "$out"; fail=1; fi
done

# The bubble point of methanol/water 30/70 (the file derives it): the
# first bubble's composition as the vapour's rows, marked incipient, and
# no vapour flow; the dew point alike gives the first drop's.
bubble=$root/tests/streams/bubble_point_incipient.solve
qz_expect 0 "solve --file $bubble" '^  T +C +84\.0191 +84\.0191$' \
  '^  Y\("METHANOL"\) \(incipient\) +kmol/kmol +0\.[0-9]+ +0\.[0-9]+$' \
  '^  Y\("WATER"\) \(incipient\) +kmol/kmol ' '^  \(incipient: an absent phase on the verge of forming'
out=$(qz_exec solve --file "$bubble" 2>&1)
if grep -q '^  vapour flow' <<<"$out"; then echo "FAIL: bubble point: a vapour flow"; fail=1; fi
if ! awk '/^  Y\("(METHANOL|WATER)"\) \(incipient\)/ { s += $(NF - 1); if ($1 ~ /METHANOL/) m = $(NF - 1) }
          END { d = s - 1; exit !(d < 1e-6 && d > -1e-6 && m > 0.3) }' <<<"$out"; then
  echo "FAIL: bubble point: the incipient Y does not sum to 1 or is not richer in methanol"
  echo "$out"; fail=1
fi
qz_expect 0 "solve --file $bubble --fix S.VFR=1" \
  '^  X\("METHANOL"\) \(incipient\) +kmol/kmol +0\.[0-9]+ +0\.[0-9]+$' '^  vapour flow +kmol/hr +100 '
# Below the bubble point the vapour is absent and not incipient.
out=$(qz_exec solve --file "$bubble" --free S.VFR --fix S.T=50 2>&1)
if grep -q 'incipient' <<<"$out"; then echo "FAIL: subcooled: an incipient phase"; echo "$out"; fail=1; fi

# Misspelt members: the closest, of an array with the index as written;
# a member the name starts with.
qz_expect 2 "solve --instance S=MATERIALSTREAM --components S=BENZENE,WATER --fix 'S.FRC(\"WATER\")=1'" \
  '^qzhost: --fix: no variable S\.FRC\("WATER"\) \(did you mean S\.FCR\("WATER"\)'
qz_expect 2 "solve --instance S=MATERIALSTREAM --fix S.Temp=1" \
  '^qzhost: --fix: no variable S\.Temp \(did you mean S\.T\?\)$'

# Connections of two variables are counted apart from those of ports.
qz_expect 0 "solve --file $root/tests/control/controller_loop.solve" \
  '^problem: 2 instance\(s\), 0 port connection\(s\), 2 variable connection\(s\)$'

# The README's examples as written: a polymer feed's attributes in the
# stream table (polymer_attributes_feed.solve derives them), and a value
# of the JSON document read by its path as a number.
qz_expect 0 "solve --file $root/tests/streams/polymer_attributes_feed.solve" \
  '^  DPN +1000 ' '^  MWSEG +kg/kmol +28\.054 ' '^  ZMOMC +mol/kg +0\.0356455 ' \
  '^  SFLOWC\("ETHYLENE-UNIT"\) +mol/kg +35\.6455 '
qz_exec solve --file "$root/tests/streams/two_phase_feed.solve" --json >"$dir/feed.json" 2>&1
python3 -c 'import json, sys
vf = json.load(open(sys.argv[1]))["values"]["S.PFLASH2(1).VF"]["value"]
assert isinstance(vf, float) and abs(vf - 0.494042) < 1e-6, vf' "$dir/feed.json" ||
  { echo "FAIL: the JSON value of S.PFLASH2(1).VF is not the number 0.494042"; fail=1; }

# A message on stderr follows what stdout held before it, stdout a pipe.
out=$(qz_exec CUSTOMRXNRATE 2>&1 | cat)
grep -qx 'SetUpEquations refused with -3: no reaction parameters for reaction "": .*' <<<"$out" ||
  { echo "FAIL: CUSTOMRXNRATE: the stdout line is broken"; echo "$out"; fail=1; }
grep -qx 'qzhost: CUSTOMRXNRATE: .*' <<<"$out" ||
  { echo "FAIL: CUSTOMRXNRATE: the message is not a line of its own"; echo "$out"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost user aids: ok"
exit $fail
