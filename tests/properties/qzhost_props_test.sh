#!/usr/bin/env bash
# The property sub-models through qzhost: each hand-check problem file solved
# by `qzhost solve --file` to the values worked out by hand (the file's
# header gives them), and each type shown by `qzhost TYPE --file` for a
# component list and options given in a problem file.

# The checks (tests/common/qzhost_checks.sh); solve FILE NAME=VALUE...:
# each value of F within 5e-5 relative (the hand values carry five or six
# figures).
source "$(dirname "$0")/../common/qzhost_checks.sh"
solve() { qz_solve F 5e-5 "$@"; }

solve flash2_hand_check.solve VF=0.49404 VFR=0.49404 'X("BENZENE")=0.39029' \
  'Y("BENZENE")=0.61236' MWL=86.666 MWV=83.551 RHOV=0.032669 RHOL=9.9951 RHOML=866.24
solve flash2w_hand_check.solve 'Y("N-PENTANE")=0.75' 'Y("WATER")=0.25' VF=0.6666667 \
  LF2=0.3333333 'X1("N-PENTANE")=0.47904' 'X1("WATER")=0.0020091' L1FACTOR=0.51895 K2W=0.25 \
  K1W=124.43 MWL2=18.01528
solve flash3_hand_check.solve VF=0.49404 LF1=0.50596 'X1("BENZENE")=0.39029' \
  'X2("BENZENE")=0.19514' 'Y("BENZENE")=0.61236' L2FACTOR=0.5 LOCK2=1 MWL1=86.666 \
  MWL2=86.666 RHOL1=9.9951
# The same with the phases' compositions a user might give (the vapour
# richer in benzene, the second liquid half the first, summing to 1/2):
# the initialisation starts the fractions and phase factors from them.
solve_options=(--value 'F.Y("BENZENE")=0.6' --value 'F.Y("TOLUENE")=0.4' \
  --value 'F.X1("BENZENE")=0.4' --value 'F.X1("TOLUENE")=0.6' --value 'F.X2("BENZENE")=0.2' \
  --value 'F.X2("TOLUENE")=0.3')
solve flash3_hand_check.solve VF=0.49404 LF1=0.50596 'X1("BENZENE")=0.39029' \
  'X2("BENZENE")=0.19514' 'Y("BENZENE")=0.61236' L2FACTOR=0.5 LOCK2=1
unset solve_options
# The free-water flash with three phases on the procedure basis, and its
# equation twin: the same numbers, every printed value of F within 1e-8.
solve flash2w_three_phases.solve VF=0.593984 LF2=0.162695 LF1=0.243320 'Y("BENZENE")=0.362688' \
  'Y("WATER")=0.397403' 'X1("BENZENE")=0.347562' 'X1("WATER")=0.00515153' 'X2("WATER")=1'
solve flash2w_three_phases_equation.solve VF=0.593984 LF2=0.162695 'Y("WATER")=0.397403' \
  'X1("WATER")=0.00515153'
# The procedure-basis twins of equation-basis files: every printed value of
# F, the phase factors among them, within 1e-8 (all three phases; vapour
# over free water with the organic liquid absent; both liquids with no
# vapour).
solve flash2w_vapour_free_water.solve VF=0.6666667 LF1=0 'X1("WATER")=0.0020091' L1FACTOR=0.51895
solve flash2w_liquid_only.solve VF=0 LF1=0.603168 LF2=0.396832 'X1("WATER")=0.00525241' \
  'X1("BENZENE")=0.497374' 'Y("BENZENE")=0.259530' 'Y("WATER")=0.198702' VFACTOR=0.449584 \
  VFR=-0.449584
solve flash2w_liquid_only_equation.solve VF=0 LF1=0.603168 'X1("WATER")=0.00525241' \
  VFACTOR=0.449584
values() {
  qz_output "$files/$1" |
    awk '$1 ~ /^F\.(VF|LF1|LF2|HV|HL1|HL2|T|P|Y|X1|X2|VFR|VFACTOR|L1FACTOR|L2FACTOR)(\(|$)/ {print $1, $2}'
}
while read -r procedure equation; do
  if ! paste <(values "$procedure") <(values "$equation") |
      awk 'BEGIN { n = 0 } { n++; if ($1 != $3) exit 1; d = $2 - $4; if (d < 0) d = -d;
           s = $2 < 0 ? -$2 : $2; if (d > 1e-8 * (s > 1 ? s : 1)) exit 1 } END { exit n < 10 }'; then
    echo "FAIL: the free-water twins $procedure and $equation differ"; fail=1
  fi
done <<'EOF2'
flash2w_three_phases.solve flash2w_three_phases_equation.solve
flash2w_vapour_free_water.solve flash2w_hand_check.solve
flash2w_liquid_only.solve flash2w_liquid_only_equation.solve
EOF2
# The three-phase flash on the procedure basis, liquid 2 the denser liquid
# and, with key components, the one richer in benzene.
solve flash3_three_phases.solve VF=0.592445 LF2=0.163502 LF1=0.244054 'Y("WATER")=0.397207' \
  'X1("BENZENE")=0.347852' 'X2("BENZENE")=3.2442e-4' 'X2("WATER")=0.999503'
solve flash3_key_components.solve VF=0.592445 LF1=0.163502 LF2=0.244054 \
  'X2("BENZENE")=0.347852' 'X1("BENZENE")=3.2442e-4' 'X1("WATER")=0.999503'
# Two liquids below the bubble point, a bare flash on "ProcedurePH" with T
# and P fixed: H starts where its routine gives the fixed T, the state the
# procedure basis gives.
for basis in ProcedurePH Procedure; do
  solve_options=(--set "F.FLASHBASIS=$basis")
  solve flash3_ph_two_liquids.solve VF=0 LF1=0.942429 LF2=0.0575706 'X1("WATER")=0.00184895' \
    'X2("N-HEXANE")=1.88295e-5'
done
unset solve_options
# The three-phase flashes on both bases, from no start values: FILE PREFIX
# NAME=VALUE... solved as written and with its FLASHBASIS line turned to
# the other basis (a file without one, a stream's flash on the equation
# basis, against flash3_three_phases.solve's procedure basis): each to the
# values its head derives (2e-5 relative: the heads give five or six
# figures), and every phase fraction and composition of PREFIX alike on
# both within 1e-8 (those of the phases in `compared`: an absent liquid's
# fractions are X1 on the procedure basis, X1 / 2 by the locks on the
# equation basis).
compared='VF|LF1|LF2|Y|X1|X2'
phases() {  # PREFIX OUTPUT
  awk -v p="$1." -v c="^($compared)(\\(|$)" '
    index($1, p) == 1 { n = substr($1, length(p) + 1); if (n ~ c) print n, $2 }' <<<"$2"
}
bases() {
  local file=$1 prefix=$2 twin=$dir/twin_$1 twinPrefix=$2; shift 2
  if grep -q 'FLASHBASIS Procedure$' "$files/$file"; then
    sed 's/FLASHBASIS Procedure$/FLASHBASIS Equation/' "$files/$file" >"$twin"
  elif grep -q 'FLASHBASIS Equation$' "$files/$file"; then
    sed 's/FLASHBASIS Equation$/FLASHBASIS Procedure/' "$files/$file" >"$twin"
  else
    twin=$files/flash3_three_phases.solve twinPrefix=F
  fi
  qz_solve "$prefix" 2e-5 "$file" "$@"
  local out=$qz_out saved=$files; files=$(dirname "$twin")
  qz_solve "$twinPrefix" 2e-5 "$(basename "$twin")" "$@"
  files=$saved
  if ! paste <(phases "$prefix" "$out") <(phases "$twinPrefix" "$qz_out") |
      awk 'BEGIN { n = 0 } { n++; if ($1 != $3) exit 1; d = $2 - $4; if (d < 0) d = -d;
           if (d > 1e-8) exit 1 } END { exit n < 7 }'; then
    echo "FAIL: $file: the phases differ between the bases"; fail=1
  fi
}
three=(VF=0.592445 LF1=0.244054 LF2=0.163502 'Y("WATER")=0.397207' 'X1("BENZENE")=0.347852' \
  'X2("BENZENE")=3.2442e-4' 'X2("WATER")=0.999503')
hand=(VF=0.494042 LF1=0.505958 LF2=0 'X1("BENZENE")=0.390287' 'Y("BENZENE")=0.612359')
bases flash3_three_phases.solve F "${three[@]}"
sed 's/^instance F PROPS_FLASH3$/instance F PROPS_FLASH3_ENTR/' "$files/flash3_three_phases.solve" \
  >"$dir/flash3_entropy_three_phases.solve"
saved=$files files=$dir
bases flash3_entropy_three_phases.solve F "${three[@]}"
files=$saved
bases flash3_ext_three_phases.solve H "${three[@]}"
bases stream_three_phases.solve 'S.PFLASH3(1)' "${three[@]}"
compared='VF|LF1|LF2|Y|X1'
bases flash3_hand_check.solve F "${hand[@]}"
# The free-water flash whose liquid 1 is water with ethanol (no free
# water), alone and in a stream, on both bases.
aqueous=(VF=0.817357 LF1=0.182643 LF2=0 'X1("WATER")=0.780977' 'X1("ETHANOL")=0.218859' \
  'Y("WATER")=0.314868')
bases flash2w_aqueous_liquid.solve F "${aqueous[@]}"
bases stream_aqueous_liquid.solve 'S.PFLASH2W(1)' "${aqueous[@]}"
# The hand check with the rough starts a user gives of the vapour and
# liquid 1 alone: they do not switch the split off, one liquid stands.
solve_options=(--value 'F.Y("BENZENE")=0.6' --value 'F.Y("TOLUENE")=0.4' \
  --value 'F.X1("BENZENE")=0.4' --value 'F.X1("TOLUENE")=0.6')
solve flash3_hand_check.solve "${hand[@]}" 'X2("BENZENE")=0.195144' LOCK1=0 LOCK2=1 \
  L2FACTOR=0.5
unset solve_options
solve lle_hand_check.solve 'K("BENZENE")=4' 'K("WATER")=0.25' 'X1("BENZENE")=0.2' \
  'X2("BENZENE")=0.8' LF1=0.5 LF2=0.5
solve lwe_hand_check.solve 'X1("BENZENE")=0.996999' 'X1("WATER")=0.0030009' 'X2("WATER")=1' \
  LF1=0.501505 LF2=0.498495 KLW=333.23 MWL2=18.01528
solve phase_bubble_point.solve T=91.6655 'K("BENZENE")=1.42789' 'Y("BENZENE")=0.713946' \
  MWL=85.1275 MWV=82.1265 RHOL=10.1900 RHOML=867.448 RHOV=0.0329680
solve phase_dew_point.solve T=98.3291 'X("BENZENE")=0.290631' 'X("TOLUENE")=0.709369'
solve phase_liquid.solve MW=79.1635 RHO=8.07130 RHOM=638.952 H=-0.0289936
solve phase_vapour.solve RHO=0.0322316 MW=83.7248 H=0.00776656
solve phase_mixture_entropy.solve
solve phase_vapour_entropy.solve RHO=0.0322316 MW=83.7248 H=0.00776656 S=28.8420
solve phase_liquid_entropy.solve MW=79.1635 RHO=8.07130 RHOM=638.952 H=-0.0289936 S=-83.1401
solve phase_solid.solve MW=79.1635 RHO=8.07130 H=0.00197430
solve flash2_entropy.solve VF=0.49404 'X("BENZENE")=0.39029' SV=27.1910 SL=-58.9730 S=-16.4043
solve flash3_entropy.solve VF=0.49404 LF1=0.50596 SV=27.1910 SL1=-58.9730 S=-16.4043
solve flash2w_entropy.solve VF=0.6666667 LF2=0.3333333 SV=17.2566 SL2=-102.5147 S=-22.667
# The external-variable forms held in the test holder H (its member FLASH).
ext() { qz_solve H 5e-5 "$@"; }
ext flash2_ext.solve VF=0.49404 FLASH.VFR=0.49404 'X("BENZENE")=0.39029' 'Y("BENZENE")=0.61236'
ext phase_liquid_ext.solve FLASH.MW=79.1635 FLASH.RHO=8.07130 FLASH.RHOM=638.952 FLASH.H=-0.0289936
ext lle_ext.solve 'FLASH.K("BENZENE")=4' 'FLASH.K("WATER")=0.25' 'X1("BENZENE")=0.2' \
  'X2("BENZENE")=0.8' LF1=0.5 LF2=0.5
ext lwe_ext.solve 'X1("BENZENE")=0.996999' 'X1("WATER")=0.0030009' 'X2("WATER")=1' \
  FLASH.KLW=333.23 LF1=0.501505 LF2=0.498495
ext eflash_ext.solve 'FLASH.SF(1)=0' 'FLASH.SFACTOR(1)=0.761006' 'FLASH.X("WATER")=0.902454' \
  'FLASH.X("NA+")=0.0487731' 'FLASH.EXT(1)=0.0487731' 'FLASH.SS(1)=72.13'
ext flash2w_ext.solve 'Y("N-PENTANE")=0.75' VF=0.6666667 LF2=0.3333333 \
  'X1("N-PENTANE")=0.47904' 'X1("WATER")=0.0020091' FLASH.K1W=124.43 FLASH.K2W=0.25

# The flash at 70 C on the procedure basis: the stand-in flash answers a
# liquid (VF = 0) with its incipient vapour y_i = z_i p_sat,i / P (Raoult's
# law), unnormalised, so the vapour's phase factor is what its fractions
# lack of 1: p_sat 0.734382 bar (benzene), 0.271646 bar (toluene) by the
# component table's Antoine constants, sum 0.503014, VFACTOR 0.496986 and
# VFR = VF - VFACTOR = -0.496986 (the liquid below its bubble point).
sed -e 's/^set F.FLASHBASIS Equation$/set F.FLASHBASIS Procedure/' -e 's/^fix F.T 95$/fix F.T 70/' \
  "$files/flash2_hand_check.solve" >"$dir/liquid.solve"
saved=$files files=$dir
solve liquid.solve VF=0 LF=1 VFACTOR=0.496986 VFR=-0.496986 'X("BENZENE")=0.5' \
  'Y("BENZENE")=0.367191'
files=$saved

# Each type for a component list and options from a problem file: the step
# settles, and both equation views agree (under the sanitizers a sample of
# the types, whose problems above they solve).
qz_pick PROPS_FLASH2 PROPS_FLASH2_ENTR PROPS_FLASH2W PROPS_FLASH2W_ENTR PROPS_FLASH3 \
  PROPS_FLASH3_ENTR PROPS_LLE PROPS_LWE PROPS_VAPOR PROPS_VAP_ENTR PROPS_LIQUID \
  PROPS_LIQ_ENTR PROPS_SOLID PROPS_BUB2 PROPS_DEW2 PROPS_ENTR
for type in "${picked[@]}"; do
  show "$type" "components $type BENZENE,WATER
set $type.PROPMODE Rigorous" '^step: settled in [1-4] pass' '^views: consistent$'
done
# The external-variable types, held in the test holder as its member FLASH:
# their references reach the holder's objects, named as the type sees them.
qz_pick PROPS_FLASH2_EXT PROPS_FLASH2W_EXT PROPS_LLE_EXT PROPS_LWE_EXT PROPS_LIQUID_EXT
for type in "${picked[@]}"; do
  show "$type" "components $type BENZENE,WATER
set $type.FLASH.PROPMODE Rigorous" "^held: $type\.FLASH in the test holder\$" \
    '^step: settled in [1-4] pass' '^views: consistent$'
done
show PROPS_FLASH2_EXT "components PROPS_FLASH2_EXT BENZENE,TOLUENE" \
  '^  Comp_constraint \(group 3\): Z\("BENZENE"\) = VF \* Y\("BENZENE"\) \+ LF \* X\("BENZENE"\)$'
# The options reach the equations: the two-phase flash on its procedure
# basis calls the flash routine, on its equation basis it does not.
show PROPS_FLASH2 "components PROPS_FLASH2 BENZENE,TOLUENE
set PROPS_FLASH2.FLASHBASIS Procedure" '^  Proc_flash PFLASH '
# The three-phase flash with key components given on a procedure basis:
# their index set leads with "0", each key names itself, the key-component
# flash is called, 5n + 20 equations, both views agree.
show PROPS_FLASH3 "components PROPS_FLASH3 BENZENE,TOLUENE
set PROPS_FLASH3.FLASHBASIS ProcedurePH
set PROPS_FLASH3.KEYCOMPS BENZENE,TOLUENE" '^  QZ_KEYCOMPSA_SET1 +set \{"0", "BENZENE", "TOLUENE"\}$' \
  '^ +19  KEYCOMPSA\("TOLUENE"\) +text "TOLUENE"$' '^equations: 30$' \
  '^  Proc_flashPHKC PFLASH3PHKC \(wql YW55IF_gpi3phkc\) .* group 3$' '^views: consistent$'
# A water name that names no component of the list: no water equation, and
# both views agree.
show PROPS_FLASH2W "components PROPS_FLASH2W BENZENE,TOLUENE
global WATERID Water" '^views: consistent$' '^  FW_Constraint \(group 4\): X2\("BENZENE"\) = 0$'
show PROPS_LWE "components PROPS_LWE BENZENE,WATER
global WATERID Benzene" '^views: consistent$'
# The stream sensor, held as a stream holds it: Heat Capacity makes it
# flash its vapour-only contents through PVAP(1), which settles in two
# passes; the vapour heat capacity on the stream's Z, the solution mode's
# call and its block.
show STRMSENSOR "components STRMSENSOR BENZENE,TOLUENE
set STRMSENSOR.FLASH.PROPERTYLIST \"Heat Capacity,Cumulative flows\"
set STRMSENSOR.FLASH.VALIDPHASES Vapor-Only" '^held: STRMSENSOR\.FLASH in the test holder$' \
  '^step: settled in 2 passes$' '^  PVAP\(1\)$' '^  QZ_Eqn9 \(group 3\): PVAP\(1\)\.T = TFLASH$' \
  '^  QZ_Eqn139  PCP_MOL_VAP .* group 96$' '^  IF QZ_If81 \(depth 1\): abs\(-1\.0 \+ SOLMODE\) < 1e-05$' \
  '^views: consistent$'
if [ "$fail" -ne 0 ]; then exit 1; fi
echo "all property problems solved and shown"
