#!/usr/bin/env bash
# What an engineer connects and reads is what it says: a connection of two
# variables whose units differ is warned of (a unitless signal is not); a
# variable shows the unit of what it is one with; a phase the flash finds
# absent or incipient is marked in the sensor's results; a sensor property
# whose data a member lacks names the property and the member; --json
# carries the stability lines and the warnings; and the README's examples
# and figures are what qzhost gives.
#
# Called as SCRIPT QZHOST README.
qzhost=$1
readme=$2
tests=$(dirname "$0")/..
root=$(cd "$tests/.." && pwd)
files=$tests/streams
source "$tests/common/qzhost_checks.sh"

# json FILE ARGS... -- PYTHON: the document of `solve --file FILE ARGS
# --json` as r, checked by PYTHON (an assert).
json() {
  local file=$1 args=() code doc
  shift
  while [ "$1" != -- ]; do args+=("$1"); shift; done
  code=$2
  doc=$(qz_exec solve --file "$file" ${args[@]+"${args[@]}"} --json 2>/dev/null)
  python3 -c "import json, sys; r = json.loads(sys.stdin.read()); $code" <<<"$doc" ||
    { echo "FAIL: JSON of $file ${args[*]}"; fail=1; }
}
# value OUT PATH: the number printed after PATH (a group "A = B" by its
# whole name) among the values.
value() {
  awk -v p="$2" 'index($0, "  " p " ") == 1 { split(substr($0, length(p) + 3), a, " "); print a[1]; exit }' <<<"$1"
}
# esc TEXT: TEXT as a literal in an extended regular expression.
esc() { sed 's/[][().*^$+?{}|\]/\\&/g' <<<"$1"; }
# near GOT WANT: within 1e-9 relative.
near() {
  [ -n "$1" ] && awk -v g="$1" -v w="$2" 'BEGIN { d = g - w; if (d < 0) d = -d;
    s = w < 0 ? -w : w; if (s < 1e-300) s = 1; exit !(d <= 1e-9 * s) }'
}

feed=$files/two_phase_feed.solve

# --- units at a connection ----------------------------------------------------------------
# The feed with a second model tied to it. Where both sides carry units and
# they differ, one warning names the statement, both variables and both
# units; a unitless signal or two equal units say nothing.
# statements | the warning's pattern, or "none"
while IFS='|' read -r statements warning; do
  { cat "$feed"; printf '%b\n' "$statements"; } >"$dir/tie.solve"
  qz_exec solve --file "$dir/tie.solve" >"$dir/out" 2>"$dir/err"
  status=$?
  said=$(grep -c 'warning: .*connect' "$dir/err")
  if [ "$warning" == none ]; then
    [ $status -eq 0 ] && [ "$said" -eq 0 ] ||
      { echo "FAIL: $statements: exit $status, warned: $(cat "$dir/err")"; fail=1; }
  else
    # The tied pair's line says its units differ.
    [ $status -eq 0 ] && [ "$said" -eq 1 ] && grep -qE -- "$warning" "$dir/err" &&
      grep -qE '^  S\.H = H1\.Q +-?[0-9.e-]+ GJ/kmol  \(the units differ: H1\.Q in GJ/hr\)$' "$dir/out" ||
      { echo "FAIL: $statements: exit $status, warning: $(cat "$dir/err")"; cat "$dir/out"; fail=1; }
  fi
done <<'TABLE'
instance H1 HEATSTREAM\nfree H1.Q\nconnect S.H H1.Q|^qzhost: warning: .*tie\.solve:[0-9]+: connect S\.H H1\.Q ties S\.H in GJ/kmol to H1\.Q in GJ/hr: the units differ
instance E SENSOR\nconnect S.H E.INPUT_\nfree E.INPUT_|none
instance E SENSOR\nconnect E.OUTPUT_ S.T\nfree S.T\nfix E.INPUT_ 95|none
instance H1 HEATSTREAM\ninstance H2 HEATSTREAM\nconnect H1.Q H2.Q\nfree H2.Q\nfix H1.Q 1|none
TABLE
# The same warning in the JSON document.
{ cat "$feed"; printf 'instance H1 HEATSTREAM\nfree H1.Q\nconnect S.H H1.Q\n'; } >"$dir/tie.solve"
json "$dir/tie.solve" -- '
w = r["warnings"]
assert len(w) == 1 and "S.H in GJ/kmol to H1.Q in GJ/hr" in w[0] and not w[0].startswith("qzhost"), w
assert r["values"]["S.H"]["unit"] == "GJ/kmol" and r["values"]["H1.Q"]["unit"] == "GJ/hr"'

# --- the README's enthalpy flow, solved as written ----------------------------------------
# Q = F H through the signal sensor E (OUTPUT_ = GAIN INPUT_ with F as its
# gain), W = Q 1e6 / 3600 kW through K: the tied signals show the heat
# stream's and the work stream's units, and nothing is warned of.
sed -n '/^<!-- enthalpy flow example -->$/,/^<!-- end of enthalpy flow example -->$/p' "$readme" |
  sed '1d;$d;s/^    //' >"$dir/flow.solve"
qz_exec solve --file "$dir/flow.solve" >"$dir/out" 2>"$dir/err"
status=$?
out=$(cat "$dir/out")
[ $status -eq 0 ] && [ ! -s "$dir/err" ] && grep -q '^converged in ' <<<"$out" ||
  { echo "FAIL: README enthalpy flow: exit $status"; cat "$dir/out" "$dir/err"; fail=1; }
f=$(value "$out" 'S.F = E.GAIN')
h=$(value "$out" 'S.H = E.INPUT_')
q=$(value "$out" 'E.OUTPUT_ = Q.Q = K.INPUT_')
w=$(value "$out" 'K.OUTPUT_ = W.W')
near "$q" "$(awk -v f="$f" -v h="$h" 'BEGIN { printf "%.17g", f * h }')" &&
  near "$w" "$(awk -v q="$q" 'BEGIN { printf "%.17g", q * 1e6 / 3600 }')" ||
  { echo "FAIL: README enthalpy flow: F $f, H $h, Q $q, W $w"; fail=1; }
grep -qE '^  E\.OUTPUT_ = Q\.Q = K\.INPUT_ +[-0-9.e]+ GJ/hr$' <<<"$out" &&
  grep -qE '^  K\.OUTPUT_ = W\.W +[-0-9.e]+ kW$' <<<"$out" ||
  { echo "FAIL: README enthalpy flow: the tied signals' units"; echo "$out"; fail=1; }
# The README quotes the two results: they are these.
for line in "E.OUTPUT_ = Q.Q = K.INPUT_|$q" "K.OUTPUT_ = W.W|$w"; do
  quoted=$(grep -o "\`${line%%|*}  [-0-9.e]*" "$readme" | head -1 | awk '{ print $NF }')
  near "$quoted" "${line##*|}" || { echo "FAIL: README quotes ${line%%|*} $quoted"; fail=1; }
done
json "$dir/flow.solve" -- '
v = r["values"]
assert v["E.OUTPUT_"]["unit"] == "GJ/hr" and v["K.INPUT_"]["unit"] == "GJ/hr", v["E.OUTPUT_"]
assert v["W.W"]["unit"] == v["K.OUTPUT_"]["unit"] == "kW"
assert v["S.VF"]["unit"] == v["S.PFLASH2(1).VF"]["unit"] == "kmol/kmol"
assert r["warnings"] == []'

# --- the README's first problem, line by line ---------------------------------------------
# Every line of its sample output but the two of the residual (a last
# digit of rounding) is a line qzhost prints (blank cells at a line's end
# aside).
out=$(qz_exec solve --file "$feed" 2>&1 | sed 's/ *$//')
while IFS= read -r line; do
  grep -qxF -- "${line#    }" <<<"$out" || { echo "FAIL: README first problem: '$line' not printed"; fail=1; }
done < <(sed -n '/^<!-- first problem output -->$/,/^<!-- end of first problem output -->$/p' "$readme" |
  sed '1d;$d' | grep -v residual)

# --- absent and incipient phases in the sensor's results ----------------------------------
# n-hexane/toluene/water at 80 C (three_phase_water_feed.solve's head): a
# vapour, VF 0.947954, beside water, 0.052046; the organic liquid, the
# element's liquid 2, is absent. Its rows read as such, the others not.
{ cat "$files/three_phase_water_feed.solve"; cat <<'END'; } >"$dir/three.solve"
set S.SENSORACTIVE Yes
set S.SSENSOR(1).PROPERTYLIST "Heat Capacity,Entropy,Dynamic Viscosity"
set S.SSENSOR(1).CALCPHASEPROPS Yes
END
out=$(qz_exec solve --file "$dir/three.solve" 2>&1)
vf=$(value "$out" 'S.SSENSOR(1).VF')
lf1=$(value "$out" 'S.SSENSOR(1).LF1')
awk -v a="$vf" -v b="$lf1" 'BEGIN { d = a - 0.947954; e = a + b - 1
  exit !(a != "" && d * d < 1e-12 && e * e < 1e-18) }' || { echo "FAIL: three phases: VF $vf, LF1 $lf1"; fail=1; }
for member in 'X2("TOLUENE")' CPL2 SL2 VISCL2 RHOML2 HL2; do
  grep -qE "^  S\\.SSENSOR\\(1\\)\\.$(esc "$member") .*  \\(absent phase: liquid 2\\)\$" <<<"$out" ||
    { echo "FAIL: three phases: $member not marked absent"; fail=1; }
done
for member in 'X1("WATER")' 'Y("WATER")' CPL1 CPV VF LF2; do
  grep -qE "^  S\\.SSENSOR\\(1\\)\\.$(esc "$member") .*\\(absent phase" <<<"$out" &&
    { echo "FAIL: three phases: $member marked absent"; fail=1; }
done
json "$dir/three.solve" -- '
v = r["values"]
assert v["S.SSENSOR(1).X2(\"TOLUENE\")"]["absent phase"] == "liquid 2"
assert v["S.SSENSOR(1).CPL2"]["absent phase"] == "liquid 2"
assert "absent phase" not in v["S.SSENSOR(1).X1(\"WATER\")"]
assert "absent phase" not in v["S.SSENSOR(1).CPV"]'
# Toluene/water 50/50 at 120 C and 1 bar is a vapour: with the routines'
# Antoine constants Psat = 1.3128 bar (toluene) and 1.9929 bar (water), and
# 0.5 / 1.3128 + 0.5 / 1.9929 = 0.632 < 1 (less still with the liquid's
# activity coefficients). The sensor's liquid is the vapour's drop, whose
# fractions sum below 1 there: absent, as the stream's own liquid; at the
# dew point (VFR 1, T free) it is incipient, on both.
cat >"$dir/vapour.solve" <<'END'
instance S MATERIALSTREAM
components S TOLUENE,WATER
set S.VALIDPHASES Vapor-Liquid
set S.SENSORACTIVE Yes
set S.SSENSOR(1).PROPERTYLIST "Heat Capacity"
fix S.FR 100
fix S.FCR("TOLUENE") 50
fix S.FCR("WATER") 50
fix S.T 120
fix S.P 1
END
qz_expect 0 "solve --file $dir/vapour.solve" \
  '^  S\.SSENSOR\(1\)\.X\("TOLUENE"\) .*  \(absent phase: liquid\)$' \
  '^  S\.SSENSOR\(1\)\.CPL .*  \(absent phase: liquid\)$' '^  S\.SSENSOR\(1\)\.VF +1\.0 kmol/kmol$'
qz_expect 0 "solve --file $dir/vapour.solve --free S.T --fix S.VFR=1" \
  '^  S\.SSENSOR\(1\)\.X\("TOLUENE"\) .*  \(incipient phase: liquid\)$' \
  '^  S\.SSENSOR\(1\)\.CPL .*  \(incipient phase: liquid\)$'

# --- a property whose data a member lacks -------------------------------------------------
# Neither toluene nor water has a cetane number in the routines' data; the
# aqueous species have no specific gravity or transport data; the pH needs
# water.
sed 's/"Heat Capacity"/"Heat Capacity,Cetane Number"/' "$dir/vapour.solve" >"$dir/cetane.solve"
qz_expect 1 "solve --file $dir/cetane.solve" \
  '^not converged: .*Cetane Number \(CETANENO\) needs each member.s cetane number: TOLUENE, WATER have none'
json "$dir/cetane.solve" -- '
assert r["status"] == "not converged"
assert "Cetane Number" in r["message"] and "TOLUENE, WATER" in r["message"], r["message"]'
qz_expect 1 "--call PPROPZ --components WATER,NA+,CL- SG 0.9,0.05,0.05 \
  --call PVISC_LIQ --components WATER,NA+,CL- 25 1 0.9,0.05,0.05 \
  --call PPH --components METHANOL,ETHANOL 25 1 0.5,0.5" \
  '^PPROPZ: Specific Gravity \(60/60 F\) \(SG\) needs .*: NA\+, CL- have none' \
  '^PVISC_LIQ: the liquid viscosity needs each member.s transport data: NA\+, CL- have none' \
  '^PPH: the pH needs water in the composition'

# --- the stability lines in --json, as the text prints them -------------------------------
# n-pentane/ethanol/water on the free-water flash at 75 C and 3 bar: a
# restart and the first answer kept (qzhost_flash_stability_test.sh).
args=(--instance F=PROPS_FLASH2W --components F=N-PENTANE,ETHANOL,WATER --set F.FLASHBASIS=Equation
  --set F.PROPMODE=Rigorous --set F.POLYMERPROP=No --fix F.T=75 --fix F.P=3
  --fix 'F.Z("N-PENTANE")=0.3' --fix 'F.Z("ETHANOL")=0.3' --fix 'F.Z("WATER")=0.4')
text=$(qz_exec solve "${args[@]}" 2>&1 | sed -n 's/^stability: //p')
doc=$(qz_exec solve "${args[@]}" --json 2>/dev/null)
python3 -c 'import json, sys
r = json.loads(sys.argv[1])
lines = sys.argv[2].split("\n")
assert len(lines) == 2 and r["stability"] == lines, (r["stability"], lines)
assert r["status"] == "converged" and lines[1].endswith("the first answer is kept")' "$doc" "$text" ||
  { echo "FAIL: the stability lines in --json"; fail=1; }

# --- the README's time data ---------------------------------------------------------------
# Points 1, 2, 4 ten seconds apart, a cycling ramp: the last point holds
# its interval (20 to 30 s) and the cycle starts again at 30 s.
for pair in 29.9=4 30=1; do
  out=$(qz_exec solve --file "$tests/control/timedata_cycle.solve" --time "${pair%=*}" 2>&1)
  near "$(value "$out" T.OUTPUT_)" "${pair#*=}" ||
    { echo "FAIL: time data at ${pair%=*} s: $(value "$out" T.OUTPUT_), expected ${pair#*=}"; fail=1; }
done

# --- the README's examples, each a problem file ----------------------------------------
# A block after "<!-- example FILE -->" holds FILE's statements (its lines
# that are neither comments nor blank), in order; after "<!-- example
# FILE: the statements of BASE[ but its last N], then -->", BASE's (less
# its last N) and then the block's. problem_files solves every file.
python3 - "$readme" "$root" <<'PY' || fail=1
import os, re, sys
readme, root = sys.argv[1], sys.argv[2]
def statements(path):
    with open(os.path.join(root, path)) as f:
        return [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
head = re.compile(r"^<!-- example (\S+?)(?:: the statements of (\S+?)(?: but its last (\d+))?, then)? -->$")
lines, bad, seen = open(readme).read().split("\n"), 0, 0
for i, line in enumerate(lines):
    m = head.match(line)
    if not m:
        continue
    seen += 1
    end = lines.index("<!-- end of example -->", i)
    block = [l.strip() for l in lines[i + 1:end]]
    want = block
    if m.group(2):
        base = statements(m.group(2))
        want = (base[:-int(m.group(3))] if m.group(3) else base) + block
    if statements(m.group(1)) != want:
        print("FAIL: README's example of %s is not the file's statements" % m.group(1))
        bad = 1
if seen < 6:
    print("FAIL: README holds %d examples marked with their files, expected 6" % seen)
    bad = 1
sys.exit(bad)
PY
# Each example's numbers as README derives them by hand (6 significant
# digits): FILE | PATH=VALUE ...
near6() {
  [ -n "$1" ] && awk -v g="$1" -v w="$2" 'BEGIN { d = g - w; if (d < 0) d = -d;
    s = w < 0 ? -w : w; exit !(d <= 5e-6 * s) }'
}
while IFS='|' read -r file pairs; do
  out=$(qz_exec solve --file "$root/$file" --values all 2>&1)
  grep -q '^converged in ' <<<"$out" || { echo "FAIL: $file: not converged"; fail=1; continue; }
  for pair in $pairs; do
    got=$(value "$out" "${pair%=*}")
    near6 "$got" "${pair##*=}" || { echo "FAIL: $file: ${pair%=*} $got, by hand ${pair##*=}"; fail=1; }
  done
done <<'TABLE'
tests/streams/two_phase_resolve.solve|S.VF=0.638002 S.X("BENZENE")=0.359372 S.Y("BENZENE")=0.579791
tests/reactions/reversible_powerlaw.solve|R.IRXNMODEL.RATE("R1")=0.0603509 R.IRXNMODEL.KREV("R1")=0.0247234 CFG.RXNPARAM("R1").EXPONENTREV("BENZENE")=1 CFG.RXNPARAM("R1").EXPONENTREV("TOLUENE")=1
tests/reactions/reversible_user_specified.solve|R.IRXNMODEL.RATE("R1")=0.0603509 R.IRXNMODEL.KREV("R1")=0.0988937
tests/reactions/reversible_lhhw.solve|R.IRXNMODEL.RATE("R1")=0.0241075 R.IRXNMODEL.KREV("R1")=0.0247234
tests/streams/polymer_derived_attributes.solve|S.ZMOM=0.0445569 S.FMOM=35.6455 S.SMOM=57032.9 S.MWN=22443.2 S.MWW=44886.4 S.PDI=2
tests/sensors/sensor_two_phase_transport.solve|S.SSENSOR(1).VISCV=0.00894754 S.SSENSOR(1).VISCL=0.274136 S.SSENSOR(1).KV=0.0132393 S.SSENSOR(1).KL=0.115760
tests/streams/two_stream_valve.solve|S2.T=120.616 S2.OUT_P.H=-0.0326829 S2.VFR=-0.00155643
tests/streams/sensor_heater.solve|S1.OUT_P.H=-0.0406561 S2.OUT_P.H=0.00934387 S2.T=150.849
tests/streams/three_stream_chain.solve|LOW.T=89.0625 LOW.VF=0.101959
TABLE
# The rate constant README quotes with its unit is what the example prints.
quoted=$(grep -o '`R\.IRXNMODEL\.K("R1")  [^`]*`' "$readme" | head -1 | tr -d '`')
quoted=${quoted#R.IRXNMODEL.K(\"R1\")  }
printed=$(awk -v p='R.IRXNMODEL.K("R1")' 'index($0, "  " p " ") == 1 {
    rest = substr($0, length(p) + 3); sub(/^ +/, "", rest); print rest; exit }' \
  < <(qz_exec solve --file "$root/tests/reactions/reversible_powerlaw.solve" 2>&1))
near6 "${printed%% *}" "${quoted%% *}" && [ -n "$quoted" ] && [ "${printed#* }" == "${quoted#* }" ] ||
  { echo "FAIL: README quotes K as '$quoted', qzhost prints '$printed'"; fail=1; }
# On two phases the sensor's viscosity and conductivity are the phases'
# alone: VISC and K are in no equation, and not among the results.
out=$(qz_exec solve --file "$root/tests/sensors/sensor_two_phase_transport.solve" --values all 2>&1)
for member in VISC K; do
  grep -qE "^  S\\.SSENSOR\\(1\\)\\.$member .*\\(in no equation\\)\$" <<<"$out" ||
    { echo "FAIL: two-phase sensor: $member in an equation"; fail=1; }
done
# The polymer feed with DPW left to the type: fixed at 1, PDI 1 / 800.
grep -v '^fix S.DPW' "$root/tests/streams/polymer_derived_attributes.solve" >"$dir/dpw.solve"
out=$(qz_exec solve --file "$dir/dpw.solve" --values all 2>&1)
near6 "$(value "$out" S.PDI)" 0.00125 && grep -qE '^  S\.DPW +1\.0  \(fixed\)$' <<<"$out" ||
  { echo "FAIL: polymer feed, DPW left: PDI $(value "$out" S.PDI)"; fail=1; }
# User-Specified with AR and the reverse exponents left at -10 and 0: the
# reverse term K e^-10, RATE = 3600 K (c^2 - e^-10) = 0.0643048.
grep -v 'EXPONENTREV\|\.AR ' "$root/tests/reactions/reversible_user_specified.solve" >"$dir/user.solve"
near6 "$(value "$(qz_exec solve --file "$dir/user.solve" --values all 2>&1)" 'R.IRXNMODEL.RATE("R1")')" 0.0643048 ||
  { echo "FAIL: User-Specified at its defaults"; fail=1; }
# The re-solve commands as written, in a scratch folder whose tests/ is
# the source tree's: the 96 C answer (two_phase_resolve.solve's head),
# the initialisation starting what README says it starts.
mkdir -p "$dir/again" && ln -s "$root/tests" "$dir/again/tests"
sed -n '/^<!-- re-solve commands -->$/,/^<!-- end of re-solve commands -->$/p' "$readme" |
  sed '1d;$d;s/^    //;s#build/release/bin/qzhost#qz_exec#' >"$dir/again/commands.sh"
out=$(cd "$dir/again" && source ./commands.sh 2>&1)
grep -q '^converged in ' <<<"$out" &&
  grep -q "^$(grep -o '(.initialisation: started [0-9]* unknowns.)' "$readme" | tr -d '()\`')\$" <<<"$out" &&
  grep -qE '^  VF +kmol/kmol +0\.638002 +0\.638002$' <<<"$out" &&
  grep -qE '^  T +C +96 +96$' <<<"$out" ||
  { echo "FAIL: README's re-solve commands"; echo "$out"; fail=1; }

# --- the README's stand-alone equilibrium reaction ----------------------------------------
# reactor_rate.solve's reaction made an equilibrium of ln K = ln 4 on
# molarity: its steady equation takes the rate's place (over- and
# under-specified by 1 as written); the rate fixed and Z(TOLUENE) freed,
# K = (Z_T RHO) / (Z_B RHO) gives Z_T = 4 x 0.2 = 0.8.
grep -v '^#\|PRE_EXP\|ACT_ENERGY\|EXPONENT' "$tests/reactions/reactor_rate.solve" |
  sed 's/ACTIVECLS(1) PowerLaw/ACTIVECLS(1) Equil/' >"$dir/equil.solve"
printf '%s\n' 'set CFG.RXNPARAM("R1").KEQMETHOD Correlation' \
  'set CFG.RXNPARAM("R1").KEQCOEF(1,1) 1.3862943611198906' >>"$dir/equil.solve"
qz_expect 1 "solve --file $dir/equil.solve" '^over-specified by 1: ' \
  '^under-specified by 1: fix 1 of .*R\.IRXNMODEL\.RATE\("R1"\)'
out=$(qz_exec solve --file "$dir/equil.solve" --fix 'R.Z("BENZENE")=0.2' --free 'R.Z("TOLUENE")' \
  --value 'R.Z("TOLUENE")=0.5' --fix 'R.IRXNMODEL.RATE("R1")=0' 2>&1)
near "$(value "$out" 'R.Z("TOLUENE")')" 0.8 ||
  { echo "FAIL: equilibrium alone: Z(TOLUENE) $(value "$out" 'R.Z("TOLUENE")')"; echo "$out"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost reading: ok"
exit $fail
