#!/usr/bin/env bash
# qzhost VEXRXNCFG --file: a configuration of one reversible power-law
# reaction settles in two passes; the class lists give its union the
# kinetics type and components, the configuration its active phase; the
# union holds only the power-law parameters, whose 32 assignments run in
# each pass, and nothing registers an equation.
set -uo pipefail
qzhost=$1
file=$2
source "$(dirname "$0")/../common/qzhost_checks.sh"
out=$(qz_exec --file "$file" VEXRXNCFG 2>&1); status=$?
fail=0
[ $status -eq 0 ] || { echo "FAIL: exit $status"; fail=1; }
r1='  RXNPARAM\("R1"\)'
for line in '^members: 33$' '^  DUMMYCUSTOMVAR +structure +CUSTOMVARSTRUCT  dir 0 \(none\)$' '^  RXNPARAM +array +array of VEXRXNPARAMUNION  dir 0 \(none\)$' \
            "^ +1  ${r1#  }\\.POWERLAW\\(1\\)\\.AF +real 0\\.0$" \
            "^ +17  ${r1#  }\\.POWERLAW\\(1\\)\\.AR +real -10\\.0$" \
            "^ +32  ${r1#  }\\.POWERLAW\\(1\\)\\.DR\\.UPPER +real 1000000000000000\\.0$" \
            "^ +48  ${r1#  }\\.RATEUNITCONV\\.SPEC +spec 4 \\(Fixed\\)$" \
            "^ +58  ${r1#  }\\.CONCUNITCONV1 +real 1\\.0$" \
            "^ +59  ${r1#  }\\.CONCUNITCONV2 +real 0\\.0$" \
            '^step: settled in 2 passes$' \
            "^${r1}\\.QZ_POWERLAW_SET1 +set \\{1\\}$" \
            "^${r1}\\.QZ_LHHW_SET1 +set \\{\\}$" "^${r1}\\.QZ_GLHHW_SET1 +set \\{\\}$" \
            "^${r1}\\.QZ_EQUIL_SET1 +set \\{\\}$" "^${r1}\\.QZ_CUSTOM_SET1 +set \\{\\}$" \
            "^ +3  ${r1#  }\\.RXNCLASS +text \"PowerLaw\"$" \
            "^ +7  ${r1#  }\\.RXNCOMPS +set \\{\"BENZENE\", \"TOLUENE\"\\}$" \
            '^ +8  ACTIVEPHASE +set \{"Liquid"\}$' \
            "^ +22  ${r1#  }\\.EXPONENT\\(\"BENZENE\"\\)\\.SPEC +spec 4 \\(Fixed\\)$" \
            "^ +23  ${r1#  }\\.EXPONENT\\(\"BENZENE\"\\) +integer 1$" \
            "^${r1}\\.ACTIVECOMPSREV +set \\{\"BENZENE\", \"TOLUENE\"\\}$" \
            '^elements: 5$' "^${r1}\\.POWERLAW\\(1\\)$" '^equations: 0$' '^views: consistent$'; do
  grep -qE -- "$line" <<<"$out" || { echo "FAIL: no line matches '$line'"; fail=1; }
done
# The power-law parameters' 32 assignments, once in each pass.
count=$(grep -cE "^ +[0-9]+  ${r1#  }\\.POWERLAW\\(1\\)\\." <<<"$out")
[ "$count" -eq 64 ] || { echo "FAIL: $count assignments of POWERLAW(1), not 2 x 32"; fail=1; }
[ $fail -eq 0 ] && echo "qzhost reaction configuration: ok"
[ $fail -eq 0 ] || echo "$out" | head -5
exit $fail
