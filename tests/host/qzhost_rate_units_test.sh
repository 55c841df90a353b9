#!/usr/bin/env bash
# The units qzhost shows for a rate model's constants, whose value types
# carry none: K and KREV in the user's rate unit over the user's
# concentration unit to the order of their driving force, CONCUSER in that
# concentration unit, an LHHW adsorption constant in the concentration unit
# to minus its term's order; where the equations fix no unit, what sets it.
# The text and --json give the same unit.
#
# Each unit by hand from the rate equation. RATE(R1), kmol/hr/m3 (its
# type's unit), is HR_TO_S RATEUNITCONV DRVSCALE (K DF - KREV DFREV) with
# DF = DFC prod CONCUSER^EXPONENT / DRVSCALE (DFREV likewise over the
# reverse exponents): DRVSCALE cancels, DFC = DFCREV = 1 unless the reverse
# part is "User-Specified", and RATEUNITCONV is the factor from the user's
# rate unit to kmol/s/m3 (kmol/s/kg of catalyst on "Cat-Wt", where the
# right side also takes (1 - BEDVOIDAGE) CATDENSITY CATEFF and the left
# HOLDUP). So K prod CONCUSER^EXPONENT is a rate in the user's unit, and
# RATE = f (K prod c^a - KREV prod c^b), f the factor from that unit to
# kmol/hr/m3: the case's last column, which the test checks against the
# solved numbers (c the solved CONCUSER, a and b the exponents).
#
# The base, reactor_rate.solve: R1, BENZENE -> TOLUENE in the vapour at
# 1 bar, 400 K, Z (1, 0); "Molarity"; EXPONENT(BENZENE) 2; irreversible;
# "Reac-Vol" in the default kmol/cum-s.
# - molarity: c = Z RHO in kmol/m3 (CONCUNITCONV 1 and 0), order 2, the
#   rate in kmol/s/m3: K in kmol/s/m3 / (kmol/m3)^2; KREV = 0, no reverse
#   term. f = 3600 s/hr.
# - bar_catalyst: partial pressures in bar (CONCUNITCONV1 1e5 Pa a bar, so
#   c = Z P in bar), EXPONENT 1.5, "Cat-Wt" in kmol/kg-hr: K in kmol/hr/kg
#   / bar^1.5. f = (1 - 0.5) 1000 kg of catalyst a m3 = 500 (HOLDUP and
#   CATEFF 1).
# - pa_hour: partial pressures in N/sqm (c in Pa), EXPONENT 0.5, "Reac-Vol"
#   in kmol/cum-hr: K in kmol/hr/m3 / Pa^0.5. f = 1.
# - reverse: reversible_powerlaw.solve ("Automatic": DFC = DFCREV = 1,
#   KREV KEQ = K, c in kmol/m3) with TOLUENE's coefficient 2: the reverse
#   exponents EXPONENT + nu = 2 - 1 = 1 for BENZENE and nu = 2 for TOLUENE,
#   order 3: KREV in kmol/s/m3 / (kmol/m3)^3, K as in molarity. f = 3600.
# - user_specified: reversible_user_specified.solve: DFC and DFCREV are
#   correlations and KREV = K, so only K DFC (order 2) and KREV DFCREV
#   (EXPONENTREV 1 and 1, order 2) have a unit.
# - free_exponent: EXPONENT freed (RATE fixed in its place): the order is
#   an unknown, and so is K's unit.
# - temp_exp: TEMP_EXP 1, which leaves K's unit as in molarity.
# - own_conversion: RATEUNITCONV fixed at 2, the factor of no rate unit.
# - lhhw: reversible_lhhw.solve, the power law's units over an adsorption
#   expression 1 + KADS(2) c: a number (it is 1 without terms), so KADS(2)
#   is in (kmol/m3)^-1 and KADS(1), of a term without components, is a
#   number (no unit shown). KREV: EXPONENTREV 1 and 1, order 2.
# - custom: the custom rate, K times the user's CUSTOMTERM: no unit; KREV
#   is 0 there. Its concentration model has no CBASIS (the file fixes CONC
#   as a plain number): CONCUSER says so.
source "$(dirname "$0")/../common/qzhost_checks.sh"
reactions=$(dirname "$0")/../reactions

# shown OUT PATH UNIT: PATH's line among the values is its value and UNIT
# (and what it is: "(fixed)", "(in no equation)").
shown() {
  awk -v p="$2" -v u="$3" 'index($0, "  " p " ") == 1 {
      rest = substr($0, length(p) + 3); sub(/^ +[^ ]+ /, "", rest); sub(/  \([a-z ]+\)$/, "", rest)
      found = rest == u }
    END { exit !found }' <<<"$1"
}

# name | base file | statements added | K's unit | KREV's unit | CONCUSER's
# | f | forward exponents | reverse exponents
while IFS='|' read -r name base added k krev conc f forward reverse; do
  { grep -v '^#' "$reactions/$base.solve"; printf '%b' "$added"; } >"$dir/$name.solve"
  model=R.IRXNMODEL rate='RXNDIST("R1").POWERLAW(1)'
  [ "$base" == reversible_lhhw ] && rate='RXNDIST("R1").LHHW(1)'
  [ "$base" == rate_custom ] && model=H rate=FLASH
  out=$(qz_exec solve --file "$dir/$name.solve" 2>&1)
  doc=$(qz_exec solve --file "$dir/$name.solve" --json 2>/dev/null)
  # The text prints what --json holds.
  for pair in "K(\"R1\")=$k" "KREV(\"R1\")=$krev"; do
    shown "$out" "$model.${pair%%=*}" "${pair#*=}" ||
      { echo "FAIL: $name: no '$model.${pair%%=*} ... ${pair#*=}'"; echo "$out"; fail=1; }
  done
  python3 -c '
import json, sys
name, model, rate, k, krev, conc, f, forward, reverse = sys.argv[1:]
r = json.loads(sys.stdin.read())
assert r["converged"], name
v = r["values"]
got = (v[model + ".K(\"R1\")"]["unit"], v[model + ".KREV(\"R1\")"]["unit"],
       v[model + "." + rate + ".CONCUSER(\"BENZENE\")"]["unit"])
assert got == (k, krev, conc), (name, got)
if f:
    c = lambda comp: v[model + "." + rate + ".CONCUSER(\"%s\")" % comp]["value"]
    def product(exponents):
        p = 1.0
        for term in exponents.split():
            comp, a = term.split(":")
            p *= c(comp) ** float(a)
        return p
    K, KREV = v[model + ".K(\"R1\")"]["value"], v[model + ".KREV(\"R1\")"]["value"]
    by_unit = float(f) * (K * product(forward) - KREV * (product(reverse) if reverse else 0))
    solved = v[model + ".RATE(\"R1\")"]["value"]
    assert abs(by_unit - solved) <= 1e-6 * abs(solved), (name, by_unit, solved)
' "$name" "$model" "$rate" "$k" "$krev" "$conc" "$f" "$forward" "$reverse" <<<"$doc" ||
    { echo "FAIL: $name: JSON"; echo "$doc" | head -c 2000; fail=1; }
done <<'CASES'
molarity|reactor_rate||kmol/s/m3 (kmol/m3)^-2|(no reverse reaction)|kmol/m3|3600|BENZENE:2|
bar_catalyst|reactor_rate|set CFG.ACTIVECONCTYPE(1,2) "Partial pressure"\nset CFG.RXNPARAM("R1").CBASIS "Partial pressure"\nset CFG.RXNPARAM("R1").PRESUNIT bar\nset CFG.RXNPARAM("R1").EXPONENT("BENZENE") 1.5\nset CFG.RXNPARAM("R1").RBASIS Cat-Wt\nset CFG.RXNPARAM("R1").RATEUNITCATWT kmol/kg-hr\nfix R.IRXNCFGMODEL(1).BEDVOIDAGE 0.5\nfix R.IRXNCFGMODEL(1).CATDENSITY 1000\n|kmol/hr/kg bar^-1.5|(no reverse reaction)|bar|500|BENZENE:1.5|
pa_hour|reactor_rate|set CFG.ACTIVECONCTYPE(1,2) "Partial pressure"\nset CFG.RXNPARAM("R1").CBASIS "Partial pressure"\nset CFG.RXNPARAM("R1").EXPONENT("BENZENE") 0.5\nset CFG.RXNPARAM("R1").RATEUNITVOL kmol/cum-hr\n|kmol/hr/m3 Pa^-0.5|(no reverse reaction)|Pa|1|BENZENE:0.5|
reverse|reversible_powerlaw|set CFG.CSTOICH("Vapor","TOLUENE").COEF("R1") 2\n|kmol/s/m3 (kmol/m3)^-2|kmol/s/m3 (kmol/m3)^-3|kmol/m3|3600|BENZENE:2|BENZENE:1 TOLUENE:2
user_specified|reversible_user_specified||(K DFC in kmol/s/m3 (kmol/m3)^-2)|(KREV DFCREV in kmol/s/m3 (kmol/m3)^-2)|kmol/m3|||
free_exponent|reactor_rate|free CFG.RXNPARAM("R1").EXPONENT("BENZENE")\nfix R.IRXNMODEL.RATE("R1") 0.321872\n|(unit not fixed: EXPONENT("BENZENE") is free)|(no reverse reaction)|kmol/m3|||
temp_exp|reactor_rate|set CFG.RXNPARAM("R1").TEMP_EXP 1\n|kmol/s/m3 (kmol/m3)^-2|(no reverse reaction)|kmol/m3|3600|BENZENE:2|
own_conversion|reactor_rate|fix CFG.RXNPARAM("R1").RATEUNITCONV 2\n|(unit not fixed: RATEUNITCONV 2 is not the factor of kmol/cum-s)|(no reverse reaction)|kmol/m3|||
lhhw|reversible_lhhw||kmol/s/m3 (kmol/m3)^-2|kmol/s/m3 (kmol/m3)^-2|kmol/m3|||
custom|rate_custom||(unit not fixed: the rate multiplies it by CUSTOMTERM)|(no reverse reaction)|(unit not fixed: H.DRVFORCE(1) has no CBASIS)|||
CASES
# The adsorption constants: KADS(2) per kmol/m3, KADS(1) a number.
out=$(qz_exec solve --file "$dir/lhhw.solve" 2>&1)
grep -qE '^  R\.IRXNMODEL\.RXNDIST\("R1"\)\.LHHW\(1\)\.KADS\(2\) +[0-9.e]+ \(kmol/m3\)\^-1$' <<<"$out" &&
  grep -qE '^  R\.IRXNMODEL\.RXNDIST\("R1"\)\.LHHW\(1\)\.KADS\(1\) +1\.0$' <<<"$out" ||
  { echo "FAIL: lhhw: the adsorption constants' units"; echo "$out"; fail=1; }

# The driving forces' terms and KEQ, in the cases above (by their names) or
# in a file of tests/reactions. COMPDRVFORCETERM(c) = CONCUSER(c)^EXPONENT(c)
# and DRVFORCETERM = DFC prod COMPDRVFORCETERM / DRVSCALE (DRVSCALE a scale
# the rate multiplies back in, DFC 1): the concentration unit to the
# exponent and to the order; the reverse ones with EXPONENTREV.
# - reverse: forward order 2, reverse 1 (BENZENE) + 2 (TOLUENE) = 3; KREV
#   KEQ = K makes KEQ the unit of K over KREV's, (kmol/m3)^(3 - 2) =
#   kmol/m3. In reversible_powerlaw itself both orders are 2: KEQ a number.
# - bar_catalyst: BENZENE^1.5 in bar. free_exponent: the term's power is
#   unknown. user_specified: DFC, a correlation, carries the rest of K's
#   unit, so only DRVFORCETERM / DFC is fixed.
# - lhhw, point_glhhw: the adsorption term 2 of BENZENE^1 in kmol/m3 makes
#   KADS(2) (kmol/m3)^-1, in the LHHW rate and in the generalised LHHW's
#   class model (its own CONCUSER, the class's "Molarity").
# - PRE_EXP: "Standard" writes K = PRE_EXP T^TEMP_EXP exp(-E / R T), T in
#   K: PRE_EXP in K's unit, and over K (kelvin) to TEMP_EXP: K^-1 in
#   temp_exp. "User-Specified": K DFC's unit; the custom rate: K's reason.
# - The temperature correlations ln X = A + B / T + C ln T + D T, T in K
#   (KEQ's KEQCOEF(1,1 to 4), DFC's AF to DF and DFCREV's AR to DR, KADS(i)'s
#   KADSCOEF(i,1 to 4)): each term a number, so B in K, D in K^-1, A and C
#   numbers.
# name | path | unit ("" none)
while IFS='|' read -r name path unit; do
  file=$dir/$name.solve
  [ -f "$file" ] || file=$reactions/$name.solve
  out=$(qz_exec solve --file "$file" --values all 2>&1)
  doc=$(qz_exec solve --file "$file" --values all --json 2>/dev/null)
  if [ -n "$unit" ]; then
    shown "$out" "$path" "$unit" || { echo "FAIL: $name: no '$path ... $unit'"; fail=1; }
  else
    grep -qE "^  $(sed 's/[][().^$*+?{}|\\]/\\&/g' <<<"$path") +[-0-9.e]+(  \\([a-z ]+\\))?$" <<<"$out" ||
      { echo "FAIL: $name: $path has a unit"; grep -F "$path" <<<"$out"; fail=1; }
  fi
  python3 -c '
import json, sys
path, unit = sys.argv[1:]
v = json.loads(sys.stdin.read())["values"][path]
assert (v["unit"] or "") == unit, (path, v["unit"], unit)
' "$path" "$unit" <<<"$doc" || { echo "FAIL: $name: JSON unit of $path"; fail=1; }
done <<'TERMS'
reverse|R.IRXNMODEL.KEQ("R1")|kmol/m3
reverse|R.IRXNMODEL.DRVFORCETERM("R1")|(kmol/m3)^2
reverse|R.IRXNMODEL.DRVFORCETERMREV("R1")|(kmol/m3)^3
reverse|R.IRXNMODEL.RXNDIST("R1").POWERLAW(1).COMPDRVFORCETERMREV("TOLUENE")|(kmol/m3)^2
reverse|R.IRXNMODEL.RXNDIST("R1").POWERLAW(1).COMPDRVFORCETERMREV("BENZENE")|kmol/m3
reversible_powerlaw|R.IRXNMODEL.KEQ("R1")|
bar_catalyst|R.IRXNMODEL.RXNDIST("R1").POWERLAW(1).COMPDRVFORCETERM("BENZENE")|bar^1.5
bar_catalyst|R.IRXNMODEL.DRVFORCETERM("R1")|bar^1.5
free_exponent|R.IRXNMODEL.RXNDIST("R1").POWERLAW(1).COMPDRVFORCETERM("BENZENE")|(unit not fixed: its exponent is free)
free_exponent|R.IRXNMODEL.DRVFORCETERM("R1")|(unit not fixed: EXPONENT("BENZENE") is free)
user_specified|R.IRXNMODEL.DRVFORCETERM("R1")|(DRVFORCETERM / DFC in (kmol/m3)^2)
lhhw|R.IRXNMODEL.RXNDIST("R1").LHHW(1).ADSCOMPDRVFORCETERM(2,"BENZENE")|kmol/m3
point_glhhw|H.FLASH.CLSDIST(1).GLHHW(1).CONCUSER("BENZENE")|kmol/m3
point_glhhw|H.FLASH.CLSDIST(1).GLHHW(1).KADS(2)|(kmol/m3)^-1
point_glhhw|H.FLASH.CLSDIST(1).GLHHW(1).ADSCOMPDRVFORCETERM(2,"BENZENE")|kmol/m3
point_glhhw|H.FLASH.CLSDIST(1).GLHHW(1).KADS(1)|
molarity|CFG.RXNPARAM("R1").PRE_EXP|kmol/s/m3 (kmol/m3)^-2
temp_exp|CFG.RXNPARAM("R1").PRE_EXP|kmol/s/m3 (kmol/m3)^-2 K^-1
user_specified|CFG.RXNPARAM("R1").PRE_EXP|(PRE_EXP DFC in kmol/s/m3 (kmol/m3)^-2)
reversible_powerlaw|CFG.RXNPARAM("R1").KEQCOEF(1,1)|
reversible_powerlaw|CFG.RXNPARAM("R1").KEQCOEF(1,2)|K
reversible_powerlaw|CFG.RXNPARAM("R1").KEQCOEF(1,4)|K^-1
user_specified|CFG.RXNPARAM("R1").POWERLAW(1).BR|K
user_specified|CFG.RXNPARAM("R1").POWERLAW(1).CR|
lhhw|CFG.RXNPARAM("R1").LHHW(1).KADSCOEF(2,4)|K^-1
point_glhhw|CFG.CLSPARAM(1).GLHHW(1).KADSCOEF(2,2)|K
rate_custom|CFG.RXNPARAM("R1").PRE_EXP|(unit not fixed: the rate multiplies it by CUSTOMTERM)
TERMS

[ $fail -eq 0 ] && echo "qzhost rate units: ok"
exit $fail
