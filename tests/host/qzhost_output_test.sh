#!/usr/bin/env bash
# What qzhost solve shows as a result: the stream table holds only what the
# equations set (a stream's normalised composition, its phase state, the
# flows and compositions of the phases present), headed as a last iterate
# when the solve failed; the other models' results by default; JSON looked
# up by path; a refused run's JSON; and output that cannot be written
# fails the run.
#
# Expected numbers, by hand:
# - vapour_feed.solve (benzene/toluene, FCR 60, 40 of FR 100, vapour only):
#   ZN = FCR / FR = 0.6, 0.4; MW = 0.6 * 78.114 + 0.4 * 92.141 = 83.7248;
#   FM = 100 * 83.7248 = 8372.48; vapour flow = F = 100. Z, Y and VF are in
#   no equation (their defaults 0.5 must not show).
# - The two-phase feed at 95 C and 1 bar with FCR 60, 40: a binary's phase
#   compositions at fixed T and P do not depend on the feed, so X = 0.390287,
#   Y = 0.612359 as for 50, 50 (two_phase_feed.solve's head), and the lever
#   rule gives VF = (0.6 - 0.390287) / (0.612359 - 0.390287) = 0.944347:
#   vapour flow 100 * VF = 94.4347, liquid flow 100 * (1 - VF) = 5.5653.
# - A vapour feed S1 connected to S2: S2 carries S1's F 100 and ZN 0.6, 0.4
#   through the port; nothing splits S2's phases (no phase state, no VF).
source "$(dirname "$0")/../common/qzhost_checks.sh"
streams=$(dirname "$0")/../streams

# table OUT: the stream table's lines of an output.
table() { sed -n '/^streams/,/^[^ ]/p' <<<"$1" | sed '1d; /^[^ ]/d'; }
# cell OUT ROW COLUMN: the table's cell of a row by its label and a column
# by its header (the cells line up under the headers, right-aligned), in
# the block of columns that holds it.
cell() {
  awk -v row="$2" -v col="$3" '
    /^streams/ { on = 1; next }
    on && /^  member/ { header = $0; next }
    on && !/^ / { exit }
    on && index($0, "  " row " ") == 1 {
      at = index(header " ", " " col " "); if (at == 0) next
      end = at + length(col); start = end
      while (start > 1 && substr(header, start - 1, 1) != " ") --start
      # The cell ends where the header ends; it starts after the blank
      # before it (a cell may be wider than its header).
      text = substr($0, 1, end); sub(/.* /, "", text); print text; exit }' <<<"$1"
}
# near VALUE WANT TOLERANCE: |VALUE - WANT| <= TOLERANCE * max(1, |WANT|).
near() {
  [ -n "$1" ] && awk -v v="$1" -v w="$2" -v t="$3" \
    'BEGIN { d = v - w; if (d < 0) d = -d; s = w < 0 ? -w : w; if (s < 1) s = 1; exit !(d <= t * s) }'
}
expect_cell() {  # WHAT OUT ROW COLUMN WANT TOLERANCE
  local got
  got=$(cell "$2" "$3" "$4")
  near "$got" "$5" "$6" || { echo "FAIL: $1: $3 of $4 is '$got', expected $5"; fail=1; }
}

# --- the vapour feed: its normalised composition, no start values -------------------------
out=$(qz_exec solve --file "$streams/vapour_feed.solve" 2>&1)
t=$(table "$out")
grep -qE '^  phase +vapour$' <<<"$t" || { echo "FAIL: vapour feed: no phase state vapour"; fail=1; }
for pair in 'ZN("BENZENE")=0.6' 'ZN("TOLUENE")=0.4' MW=83.7248 FM=8372.48 F=100 'vapour flow=100'; do
  expect_cell "vapour feed" "$out" "${pair%=*}" S "${pair##*=}" 1e-6
done
! grep -qE '^  (VF|LF|Z|Y|X|liquid)[ (]' <<<"$t" || { echo "FAIL: vapour feed: rows no equation sets"; echo "$t"; fail=1; }
! grep -qE ' 0\.5( |$)' <<<"$t" || { echo "FAIL: vapour feed: a default 0.5 in the table"; echo "$t"; fail=1; }

# --- a 60/40 two-phase feed: the stream and its flash element -------------------------------
sed 's/FCR("BENZENE") 50/FCR("BENZENE") 60/; s/FCR("TOLUENE") 50/FCR("TOLUENE") 40/' \
  "$streams/two_phase_feed.solve" >"$dir/sixty.solve"
out=$(qz_exec solve --file "$dir/sixty.solve" 2>&1)
for column in S 'S.PFLASH2(1)'; do
  [ "$(cell "$out" phase "$column")" == two-phase ] || { echo "FAIL: 60/40: $column is not two-phase"; fail=1; }
  expect_cell "60/40" "$out" VF "$column" 0.944347 2e-5
  expect_cell "60/40" "$out" 'Y("BENZENE")' "$column" 0.612359 2e-6
  expect_cell "60/40" "$out" 'X("BENZENE")' "$column" 0.390287 2e-6
done
expect_cell "60/40" "$out" 'ZN("BENZENE")' S 0.6 1e-9
expect_cell "60/40" "$out" 'ZN("TOLUENE")' S 0.4 1e-9
expect_cell "60/40" "$out" 'Z("BENZENE")' 'S.PFLASH2(1)' 0.6 1e-9
expect_cell "60/40" "$out" 'vapour flow' S 94.4347 2e-5
expect_cell "60/40" "$out" 'liquid flow' S 5.5653 2e-4
[ -z "$(cell "$out" 'Z("BENZENE")' S)" ] || { echo "FAIL: 60/40: the stream's Z, in no equation, shown"; fail=1; }

# --- a connected pair: the downstream stream's values come through the port ----------------
cat >"$dir/pair.solve" <<'END'
instance S1 MATERIALSTREAM
instance S2 MATERIALSTREAM
components S1 BENZENE,TOLUENE
components S2 BENZENE,TOLUENE
set S1.VALIDPHASES Vapor-Only
set S2.VALIDPHASES Vapor-Only
connect S1.OUT_P S2.IN_F
fix S1.FR 100
fix S1.FCR("BENZENE") 60
fix S1.FCR("TOLUENE") 40
fix S1.T 100
fix S1.P 1
END
out=$(qz_exec solve --file "$dir/pair.solve" 2>&1)
expect_cell "pair" "$out" F S2 100 1e-9
expect_cell "pair" "$out" 'ZN("BENZENE")' S2 0.6 1e-9
expect_cell "pair" "$out" 'ZN("TOLUENE")' S2 0.4 1e-9
[ "$(cell "$out" phase S1)" == vapour ] && [ -z "$(cell "$out" phase S2)" ] ||
  { echo "FAIL: pair: phase states '$(cell "$out" phase S1)', '$(cell "$out" phase S2)'"; fail=1; }
! grep -qE '^  VF ' <<<"$(table "$out")" || { echo "FAIL: pair: a VF no equation sets"; fail=1; }

# --- what the values are: a failed solve's last iterate, a failed check's nothing ----------
qz_expect 1 "solve --file $streams/two_phase_feed.solve --no-initialise --max-iterations 0" \
  '^streams at the last iterate \(iteration 0\), not a solution \(6 significant digits\):$'
out=$(qz_exec solve --file "$streams/two_phase_feed.solve" --free S.FR 2>&1)
grep -q '^under-specified by 1' <<<"$out" && ! grep -qE '^(streams|results|values)' <<<"$out" ||
  { echo "FAIL: a failed check shows values"; echo "$out"; fail=1; }
qz_expect 1 "solve --file $streams/two_phase_feed.solve --free S.FR --values all" \
  '^values \(start values: nothing was solved\):$'

# --- other models' results by default: a rate with its unit, no fixed inputs --------------
# (rate_powerlaw.solve's head: RATE = 3600 * 0.0988937 * 4 = 1424.069)
out=$(qz_exec solve --file "$(dirname "$0")/../reactions/rate_powerlaw.solve" 2>&1)
grep -qE '^  H\.RATE\("R1"\) +1424\.069[0-9]* kmol/hr/m3$' <<<"$out" || { echo "FAIL: no rate"; echo "$out"; fail=1; }
! grep -qE '\((fixed|in no equation)\)$' <<<"$out" || { echo "FAIL: fixed values among the results"; fail=1; }
# A stream's sensor is a model of its own: its measurements are results
# (sensor_stream.solve's head: PVAPOR = 0.6 Psat_B(100) + 0.4 Psat_T(100)).
out=$(qz_exec solve --file "$(dirname "$0")/../sensors/sensor_stream.solve" 2>&1)
grep -qE '^  S\.SSENSOR\(1\)\.PVAPOR +1\.376984[0-9]* bar$' <<<"$out" ||
  { echo "FAIL: no sensor measurement"; echo "$out"; fail=1; }
! grep -qE '^  S\.(PVAP\(1\)|IN_F|OUT_P|FV|ZMN)[.( ]' <<<"$out" ||
  { echo "FAIL: the stream's own values among the other results"; fail=1; }

json() {  # FILE PYTHON [ARGS...]: the document of `solve --file FILE ARGS --json` as r
  local file=$1 code=$2 doc
  shift 2
  doc=$(qz_exec solve --file "$file" "$@" --json 2>/dev/null)
  python3 -c "import json, sys; r = json.loads(sys.stdin.read()); $code" <<<"$doc" ||
    { echo "FAIL: JSON of $file $*"; fail=1; }
}
# --- a table of 300 streams: blocks of columns that fit a line -----------------------------
# Vapour feeds S1 ... S300, stream i of FR 10 i (FCR 6 i, 4 i): every line
# of the table at most 120 characters, each stream under a header once, in
# order, and the cells of a later block under their own headers (F of S157
# is 1570, of S300 3000); --json keeps every column in one document.
for i in $(seq 300); do
  printf 'instance S%d MATERIALSTREAM\ncomponents S%d BENZENE,TOLUENE\nset S%d.VALIDPHASES Vapor-Only\n' $i $i $i
  printf 'fix S%d.FR %d\nfix S%d.FCR("BENZENE") %d\nfix S%d.FCR("TOLUENE") %d\nfix S%d.T 100\nfix S%d.P 1\n' \
    $i $((10 * i)) $i $((6 * i)) $i $((4 * i)) $i $i
done >"$dir/many.solve"
out=$(qz_exec solve --file "$dir/many.solve" 2>&1)
t=$(table "$out")
longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' <<<"$t")
headers=$(grep '^  member ' <<<"$t" | tr -s ' ' '\n' | grep '^S' | tr '\n' ' ')
[ "$longest" -le 120 ] && [ "$headers" == "$(seq -f 'S%g' -s ' ' 1 300) " ] &&
  [ "$(grep -c '^  member ' <<<"$t")" -gt 1 ] ||
  { echo "FAIL: 300 streams: longest line $longest, headers $(head -c 200 <<<"$headers")"; fail=1; }
for pair in S1=10 S157=1570 S300=3000; do
  expect_cell "300 streams" "$out" F "${pair%=*}" "${pair#*=}" 1e-9
done
expect_cell "300 streams" "$out" 'ZN("TOLUENE")' S300 0.4 1e-9
json "$dir/many.solve" '
s = r["streams"]
assert list(s) == ["S%d" % i for i in range(1, 301)] and s["S300"]["values"]["F"]["value"] == 3000.0'

# --- units fixed by the models' equations, where the value types carry none ----------------
# The interface blocks' SI port: K, Pa, kmol/s, J/kmol. The product block
# writes EXPORT.F = PROD.F / 3600 = 360 / 3600 = 0.1, EXPORT.T = 95 + 273.15
# = 368.15, EXPORT.P = 1e5 * 2 = 200000, EXPORT.H = 1e9 * -0.01 = -1e7.
cat >"$dir/product.solve" <<'END'
instance P CORVANEPRODUCT
components P BENZENE,TOLUENE
fix P.PROD.F 360
fix P.PROD.T 95
fix P.PROD.P 2
fix P.PROD.H -0.01
fix P.PROD.V 30
fix P.PROD.Z("BENZENE") 0.5
fix P.PROD.Z("TOLUENE") 0.5
END
out=$(qz_exec solve --file "$dir/product.solve" 2>&1)
for line in 'F 0.0999999999999999[0-9]* kmol/s' 'T 368.15 K' 'P 200000.0 Pa' 'H -10000000.0 J/kmol' \
            'V 30.0 m3/kmol' 'Z\("BENZENE"\) 0.5 kmol/kmol'; do
  grep -qE "^  P\.EXPORT\.${line%% *} +${line#* }$" <<<"$out" ||
    { echo "FAIL: product block: no 'P.EXPORT.$line'"; echo "$out"; fail=1; }
done
# A stream's T in C tied to the feed block's EXPORT.T in K: a warning, and
# EXPORT.T shown in K; the block reads 95 as kelvin, FEED.T = 95 - 273.15.
cat >"$dir/si_tie.solve" <<'END'
instance S MATERIALSTREAM
components S BENZENE,TOLUENE
set S.VALIDPHASES Vapor-Liquid
fix S.FR 100
fix S.FCR("BENZENE") 50
fix S.FCR("TOLUENE") 50
fix S.P 1
instance FEED CORVANEFEED
components FEED BENZENE,TOLUENE
connect S.T FEED.EXPORT.T
free FEED.EXPORT.T
fix S.T 95
END
out=$(qz_exec solve --file "$dir/si_tie.solve" 2>&1)
grep -qxF 'qzhost: warning: si_tie.solve:10: connect S.T FEED.EXPORT.T ties S.T in C to FEED.EXPORT.T in K: the units differ, and a connection converts none (one value read in both units)' \
  <<<"${out//$dir\//}" &&
  grep -qE '^  S\.T = FEED\.EXPORT\.T +95\.0 C  \(fixed\)  \(the units differ: FEED\.EXPORT\.T in K\)$' \
    < <(qz_exec solve --file "$dir/si_tie.solve" --values all 2>&1) &&
  grep -qE '^  FEED\.FEED\.T +-178\.1499999999999[0-9]* C$' <<<"$out" ||
  { echo "FAIL: SI tie"; echo "$out"; fail=1; }
json "$dir/si_tie.solve" '
v = r["values"]
assert (v["FEED.EXPORT.T"]["unit"], v["S.T"]["unit"]) == ("K", "C"), (v["FEED.EXPORT.T"], v["S.T"])
assert any("ties S.T in C to FEED.EXPORT.T in K" in w for w in r["warnings"]), r["warnings"]'
# A concentration model's CONC by its basis (the files' heads: Z RHO,
# Z P 1e5, Z RHO MWS), and the polymer stream's composite attributes
# (ZMOMC, SFLOWC per kg of polymer in mol, SMOMC in kmol).
reactions=$(dirname "$0")/../reactions
for case in conc_molarity=kmol/m3 conc_partial_pressure=Pa conc_mass=kg/m3; do
  out=$(qz_exec solve --file "$reactions/${case%=*}.solve" 2>&1)
  grep -qE "^  H\.FLASH\.CONC\(\"BENZENE\"\) +[0-9.e+-]+ ${case#*=}$" <<<"$out" ||
    { echo "FAIL: ${case%=*}: no CONC in ${case#*=}"; echo "$out"; fail=1; }
done
out=$(qz_exec solve --file "$streams/polymer_attributes_feed.solve" 2>&1)
for row in 'ZMOMC mol/kg' 'SFLOWC\("ETHYLENE-UNIT"\) mol/kg' 'SMOMC kmol/kg'; do
  grep -qE "^  ${row% *} +${row#* } " <<<"$(table "$out")" ||
    { echo "FAIL: polymer stream: no row '$row'"; echo "$out"; fail=1; }
done

# --- JSON by path -----------------------------------------------------------------------------
json "$streams/two_phase_feed.solve" '
v, s = r["values"], r["streams"]
assert r["values are"] == "solution"
assert abs(v["S.PFLASH2(1).VF"]["value"] - 0.494042) < 1e-6 and not v["S.PFLASH2(1).VF"]["fixed"]
assert (v["S.T"]["value"], v["S.T"]["unit"], v["S.T"]["fixed"]) == (95.0, "C", True)
assert v["S.Z(\"BENZENE\")"]["in no equation"] and not v["S.ZN(\"BENZENE\")"]["in no equation"]
c = s["S"]
assert c["phase"] == "two-phase" and c["phases"] == ["vapour", "liquid"], c["phases"]
assert c["values"]["ZN"]["BENZENE"]["value"] == 0.5 and c["values"]["F"]["unit"] == "kmol/hr"
assert c["values"]["Z"]["BENZENE"] == {"value": None, "unit": "kmol/kmol", "in no equation": True}
assert abs(c["values"]["vapour flow"]["value"] - 49.4042) < 1e-4
assert abs(s["S.PFLASH2(1)"]["values"]["Y"]["BENZENE"]["value"] - 0.612359) < 1e-6'
json "$streams/vapour_feed.solve" '
c = r["streams"]["S"]
assert c["phase"] == "vapour" and c["phases"] == ["vapour"]
assert c["values"]["VF"]["value"] is None and c["values"]["VF"]["in no equation"]
assert "X" not in c["values"] and "liquid flow" not in c["values"]'
json "$dir/pair.solve" '
a, b = r["values"]["S1.OUT_P.F"], r["values"]["S2.IN_F.F"]
assert a["value"] == b["value"] == 100.0 and a["group"] == b["group"] == "S1.OUT_P.F = S2.IN_F.F"
assert r["streams"]["S2"]["phase"] is None'
# Failed solves: what the values are, said so.
json "$streams/two_phase_feed.solve" 'assert r["values are"] == "last iterate" and not r["converged"]' \
  --no-initialise --max-iterations 0
json "$dir/pair.solve" 'assert r["values are"] == "start values" and r["status"] == "not converged"' --free S1.FR

# --- a refused run's JSON: its status and message; stderr as without --json ----------------
for args in "--file $dir/none.solve" "--instance S=NOSUCHTYPE" "--json --evaluate"; do
  doc=$(qz_exec solve $args --json 2>"$dir/err"); got=$?
  err=$(<"$dir/err")
  [ $got -eq 2 ] && [ "$(wc -l <<<"$err")" -eq 1 ] && python3 -c '
import json, sys
r = json.loads(sys.stdin.read())
assert r["status"] == "refused" and r["exit code"] == 2, r
assert "qzhost: " + r["message"] == sys.argv[1], (r["message"], sys.argv[1])' "$err" <<<"$doc" ||
    { echo "FAIL: solve $args --json: exit $got, stderr '$err'"; echo "$doc"; fail=1; }
done

# --- output that cannot be written: one line, exit 1 ----------------------------------------
for args in "" "--json"; do
  for to in full closed; do
    if [ $to == full ]; then
      qz_exec solve --file "$streams/two_phase_feed.solve" $args >/dev/full 2>"$dir/err"; got=$?
    else
      qz_exec solve --file "$streams/two_phase_feed.solve" $args >&- 2>"$dir/err"; got=$?
    fi
    [ $got -eq 1 ] && [ "$(<"$dir/err")" == "qzhost: the output could not be written to standard output" ] ||
      { echo "FAIL: solve $args, stdout $to: exit $got, stderr '$(<"$dir/err")'"; fail=1; }
  done
done

[ $fail -eq 0 ] && echo "qzhost output: ok"
exit $fail
