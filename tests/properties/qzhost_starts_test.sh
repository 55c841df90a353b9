#!/usr/bin/env bash
# The flash elements from ordinary starts through qzhost: each file, with
# no start value, converges to the procedure basis's answer at its state
# (the numbers of `qzhost --call PFLASH3 --components ... T P Z FULL`, or
# DECANT for the free-water flash, to 1e-6 relative; each file's head
# checks them by hand). The initialisation finds the phases that stand:
# a vapour beside an aqueous liquid alone, one liquid, a vapour alone with
# both liquids incipient, a vapour and an organic liquid without free
# water, a stream whose vapour fraction an upstream stream's split gives;
# the liquid present is liquid 1.
source "$(dirname "$0")/../common/qzhost_checks.sh"

# file prefix NAME=VALUE...
while IFS='|' read -r file prefix values; do
  [ -z "$file" ] && continue
  read -ra expected <<<"$values"
  qz_solve "$prefix" 1e-6 "$file" "${expected[@]}"
done <<'EOF2'
stream_hexane_three_phases.solve|S.PFLASH3(1)|VF=0.9479538124 LF1=0.0520461876 LF2=0 Y("WATER")=0.4725609401 Y("N-HEXANE")=0.3164709247 X1("WATER")=0.9997668921 X1("TOLUENE")=0.0002296419
stream_three_phase_dew.solve|S.PFLASH3(1)|VF=0.9729427257 LF1=0.0270572743 LF2=0 Y("WATER")=0.4109850366 X1("BENZENE")=0.2706090666 X1("TOLUENE")=0.7243978846 X1("WATER")=0.0049930488
flash3_one_liquid.solve|F|VF=0 LF1=1 LF2=0 X1("BENZENE")=0.997 Y("BENZENE")=0.3546200636 Y("WATER")=0.0773544146
flash3_local_vapour.solve|F|VF=1 LF1=0 LF2=0 Y("WATER")=0.4 X1("N-HEXANE")=0.2150658843 X1("WATER")=0.0008459904 X2("WATER")=0.3308330683 X2("N-HEXANE")=6.932380025e-06
flash2w_organic_vapour.solve|F|VF=0.2399160383 LF1=0.7600839617 LF2=0 Y("WATER")=0.1230829986 X1("WATER")=0.0006188982 X2("WATER")=0.5109463451
flash2w_vapour.solve|F|VF=1 LF1=0 LF2=0 Y("BENZENE")=0.2 X1("BENZENE")=0.0002149632 X1("WATER")=0.7515014016 X2("WATER")=0.7515019125
stream_linked_vapour_fraction.solve|S2.PFLASH3(1)|T=111.2632 VF=0.9983275191 LF1=0.0016724809 X1("WATER")=0.9999823663 Y("WATER")=0.4991623882
EOF2

# The same states on the other basis or property mode: the local flash
# on rigorous properties, the equation-basis files on the procedure basis.
twin() {
  local file=$1 from=$2 to=$3 prefix=$4; shift 4
  sed "s/$from\$/$to/" "$files/$file" >"$dir/$file"
  local saved=$files; files=$dir
  qz_solve "$prefix" 1e-6 "$file" "$@"
  files=$saved
}
twin flash3_local_vapour.solve 'PROPMODE Local' 'PROPMODE Rigorous' F VF=1 \
  'X1("N-HEXANE")=0.2150658843' 'X2("WATER")=0.3308330683'
twin flash3_one_liquid.solve 'FLASHBASIS Equation' 'FLASHBASIS Procedure' F VF=0 LF1=1 \
  'Y("BENZENE")=0.3546200636'
twin flash2w_organic_vapour.solve 'FLASHBASIS Equation' 'FLASHBASIS Procedure' F \
  VF=0.2399160383 'X1("WATER")=0.0006188982'
twin flash2w_vapour.solve 'FLASHBASIS Equation' 'FLASHBASIS Procedure' F VF=1 \
  'X1("WATER")=0.7515014016'
# The downstream stream of two whose vapour fractions are connected, on
# the equation basis, and with one liquid (the water's).
twin stream_linked_vapour_fraction.solve 'FLASHBASIS SmoothEquation' 'FLASHBASIS Equation' \
  'S2.PFLASH3(1)' T=111.2632 VF=0.9983275191 'X1("WATER")=0.9999823663'
twin stream_linked_vapour_fraction.solve 'Vapor-Liquid-Liquid' 'Vapor-Liquid' 'S2.PFLASH2(1)' \
  T=111.2632 VF=0.9983275191 'X("WATER")=0.9999823663'
# Down a chain: a third stream takes S2's vapour fraction at S1's 6 bar,
# so it stands at S1's state, T 133.24815 C.
{
  cat "$files/stream_linked_vapour_fraction.solve"
  printf '%s\n' 'instance S3 MATERIALSTREAM' 'components S3 N-HEXANE,WATER' \
    'set S3.VALIDPHASES Vapor-Liquid-Liquid' 'fix S3.FR 100' 'fix S3.FCR("N-HEXANE") 50' \
    'fix S3.FCR("WATER") 50' 'fix S3.P 6' 'free S3.T' 'connect S2.VFR S3.VFR'
} >"$dir/linked_chain.solve"
saved=$files files=$dir
qz_solve 'S3.PFLASH3(1)' 1e-6 linked_chain.solve T=133.2481496 VF=0.9983275191
files=$saved

# Local properties on the states where they once failed, written from
# flash3_local_vapour.solve: benzene and water (0.5, 0.5) at 95.7 C,
# 1 bar, and benzene, toluene and water (0.3, 0.3, 0.4) at 95 C,
# 0.5 bar, both all vapour (the procedure basis's incipient liquid 1
# given).
sed -e 's/N-HEXANE,WATER$/BENZENE,WATER/' -e 's/F.T 105$/F.T 95.7/' \
  -e 's/Z("N-HEXANE") 0.6$/Z("BENZENE") 0.5/' -e 's/Z("WATER") 0.4$/Z("WATER") 0.5/' \
  "$files/flash3_local_vapour.solve" >"$dir/local_benzene_water.solve"
sed -e 's/N-HEXANE,WATER$/BENZENE,TOLUENE,WATER/' -e 's/F.T 105$/F.T 95/' \
  -e 's/F.P 1$/F.P 0.5/' -e 's/Z("N-HEXANE") 0.6$/Z("BENZENE") 0.3\nfix F.Z("TOLUENE") 0.3/' \
  "$files/flash3_local_vapour.solve" >"$dir/local_three.solve"
# The stream's three-phase element on local properties: that vapour, and
# stream_hexane_three_phases.solve's vapour beside its aqueous liquid.
sed -e 's/^instance S MATERIALSTREAM$/&\nglobal GLOBALPROPMODE Local/' -e 's/S.T 60$/S.T 95/' \
  "$files/stream_three_phases.solve" >"$dir/local_stream.solve"
sed 's/^instance S MATERIALSTREAM$/&\nglobal GLOBALPROPMODE Local/' \
  "$files/stream_hexane_three_phases.solve" >"$dir/local_stream_hexane.solve"
saved=$files files=$dir
qz_solve 'S.PFLASH3(1)' 1e-6 local_stream.solve VF=1 'X1("BENZENE")=0.0956351592' \
  'X1("WATER")=0.0020106643'
qz_solve 'S.PFLASH3(1)' 1e-6 local_stream_hexane.solve VF=0.9479538124 LF1=0.0520461876 \
  'X1("WATER")=0.9997668921'
qz_solve F 1e-6 local_benzene_water.solve VF=1 'X1("BENZENE")=0.3121324131' \
  'X1("WATER")=0.0058760442' 'X2("WATER")=0.5767838266'
qz_solve F 1e-6 local_three.solve VF=1 'X1("BENZENE")=0.0956351592' \
  'X1("TOLUENE")=0.2358600869' 'X1("WATER")=0.0020106643'
files=$saved

# The liquid-water equilibrium of lwe_local.solve on the smooth equation
# basis with one liquid: benzene and water (0.9968, 0.0032) at 44.93 C,
# below the water's solubility (x_w gamma_w = 1 at x_w = 1 / KLW =
# 1 / 231.19 = 0.00433), so the liquid holds it all and the free water
# is incipient, x2w = KLW x1w = 231.192 x 0.0031993 = 0.73965 (the
# smoothing leaves LF2 at 1e-6, which takes 7e-7 of the water). Local and
# rigorous properties alike, within 1e-8.
sed -e 's/FLASHBASIS Equation$/FLASHBASIS SmoothEquation/' -e 's/F.T 25$/F.T 44.93/' \
  -e 's/Z("BENZENE") 0.5$/Z("BENZENE") 0.9968/' -e 's/Z("WATER") 0.5$/Z("WATER") 0.0032/' \
  "$files/lwe_local.solve" >"$dir/lwe_one_liquid.solve"
sed 's/PROPMODE Local$/PROPMODE Rigorous/' "$dir/lwe_one_liquid.solve" \
  >"$dir/lwe_one_liquid_rigorous.solve"
saved=$files files=$dir
qz_solve F 1e-5 lwe_one_liquid.solve LF1=1 'X2("WATER")=0.73965' 'X1("BENZENE")=0.9968'
local_values=$qz_out
# An absent phase's fraction (LF2 near 1e-6, tol / (4 L2FACTOR) of the
# smoothed relation) is determined to the solver's tolerance, about 1e-12
# absolute: compared relative to 1e-5 where it lies below 1e-4.
while read -r name value; do
  tolerance=1e-8
  awk -v v="$value" 'BEGIN { exit !(v < 1e-4 && v > -1e-4) }' && tolerance=1e-5
  qz_values "$local_values" F "$tolerance" lwe_one_liquid.solve "$name=$value"
done < <(qz_exec solve --values all --file "$dir/lwe_one_liquid_rigorous.solve" 2>&1 |
  awk '$1 ~ /^F\.(LF1|LF2|X1|X2|KLW)(\(|$)/ { sub(/^F\./, "", $1); print $1, $2 }')
files=$saved

# Key components on the equation basis: the benzene-rich liquid is liquid
# 2 as on the procedure basis (flash3_key_components.solve's numbers).
sed 's/FLASHBASIS Procedure$/FLASHBASIS Equation/' "$files/flash3_key_components.solve" \
  >"$dir/key_components_equation.solve"
saved=$files files=$dir
qz_solve F 1e-6 key_components_equation.solve VF=0.5924446367 LF1=0.1635016548 \
  LF2=0.2440537085 'X2("BENZENE")=0.3478523496' 'X1("WATER")=0.9995030658'
files=$saved

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "every flash solved from ordinary starts to the procedure basis's answer"
