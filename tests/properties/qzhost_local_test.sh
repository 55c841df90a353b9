#!/usr/bin/env bash
# The property sub-models in local property mode through qzhost: each local
# problem file solved by `qzhost solve --file` to the values worked out by
# hand in its header, and to its rigorous twin's values within 1e-8
# relative (the local models are exact where their sets were fitted).
source "$(dirname "$0")/../common/qzhost_checks.sh"
solve() { qz_solve F 5e-5 "$@"; }

solve flash2_local.solve VF=0.49404 VFR=0.49404 'X("BENZENE")=0.39029' \
  'Y("BENZENE")=0.61236' MWL=86.666 MWV=83.551 RHOV=0.032669 RHOL=9.9951 RHOML=866.24
solve flash2w_local.solve 'Y("N-PENTANE")=0.75' 'Y("WATER")=0.25' VF=0.6666667 \
  LF2=0.3333333 'X1("N-PENTANE")=0.47904' 'X1("WATER")=0.0020091' L1FACTOR=0.51895 K2W=0.25 \
  K1W=124.43 'K1("WATER")=124.43' MWL2=18.01528
solve flash3_local.solve VF=0.49404 LF1=0.50596 'X1("BENZENE")=0.39029' \
  'X2("BENZENE")=0.19514' 'Y("BENZENE")=0.61236' L2FACTOR=0.5 LOCK1=0 LOCK2=1 MWL1=86.666 \
  MWL2=86.666 RHOL1=9.9951
solve lle_local.solve 'K("BENZENE")=4.10289e-4' 'K("WATER")=333.234' \
  'X1("BENZENE")=0.9970003' 'X1("WATER")=0.0029997' 'X2("BENZENE")=4.0906e-4' \
  'X2("WATER")=0.9995909' LF1=0.501300 LF2=0.498700 LOCK1=0 LOCK2=0
solve lwe_local.solve 'X1("BENZENE")=0.996999' 'X1("WATER")=0.0030009' 'X2("WATER")=1' \
  LF1=0.501505 LF2=0.498495 KLW=333.23 MWL2=18.01528
# The user's rough start of the organic liquid alone: it wins for the
# members it names and does not switch the split off.
solve_options=(--value 'F.X1("BENZENE")=0.9' --value 'F.X1("WATER")=0.1')
solve lle_local.solve 'X1("BENZENE")=0.9970003' 'X2("WATER")=0.9995909' LF1=0.501300 \
  LF2=0.498700
solve lwe_local.solve 'X1("WATER")=0.0030009' LF1=0.501505 LF2=0.498495 KLW=333.23
unset solve_options
solve bubble_point_local.solve T=91.6655 'K("BENZENE")=1.42789' 'Y("BENZENE")=0.713946' \
  MWL=85.1275 MWV=82.1265 RHOL=10.1900 RHOML=867.448 RHOV=0.0329680
solve dew_point_local.solve T=98.3291 'X("BENZENE")=0.290631' 'X("TOLUENE")=0.709369'
solve entropy_local.solve
qz_solve H 5e-5 flash4_local.solve VF=0.5 LF1=0.5 LF2=0 'X1("BENZENE")=0.39029' \
  'X2("BENZENE")=0.19514' 'Y("BENZENE")=0.61236' 'XP("BENZENE")=0.39029' MWP=86.666 \
  MWL1=86.666 MWL2=86.666 RHOL2=9.9951 FLASH.L2FACTOR=0.5 FLASH.LOCK1=0 FLASH.LOCK2=1
# Two local flashes whose sets are named 1 and 2, set 1 over the list in the
# other order, without the initialisation step: the second flash's DSID
# starts at its own set's name (2), so both reach the hand numbers.
solve_options=(--no-initialise)
qz_solve A 5e-5 flash2_local_pair.solve VF=0.49404 'X("BENZENE")=0.39029' 'Y("BENZENE")=0.61236'
qz_solve F 5e-5 flash2_local_pair.solve VF=0.49404 'X("BENZENE")=0.39029' \
  'Y("BENZENE")=0.61236' DSID=2
unset solve_options

# twin LOCAL RIGOROUS NAME...: both files converge, and each value of F
# agrees within 1e-8 relative. RIGOROUS is a file of the folder, or "-" for
# LOCAL with PROPMODE Rigorous.
twin() {
  local local_file=$1 rigorous=$2; shift 2
  if [ "$rigorous" = - ]; then
    rigorous=$dir/rigorous_$local_file
    sed 's/^set F.PROPMODE Local$/set F.PROPMODE Rigorous/' "$files/$local_file" >"$rigorous"
  else
    rigorous=$files/$rigorous
  fi
  local name names=()
  for name in "$@"; do names+=("F.$name"); done
  qz_run "$files/$local_file"
  local out=$qz_out
  qz_run "$rigorous"
  qz_alike "$local_file" locally "$out" "by its rigorous twin" "$qz_out" 1e-8 1e-9 "${names[@]}"
}
twin flash2_local.solve flash2_hand_check.solve VF 'X("BENZENE")' 'Y("TOLUENE")' HL HV RHOL \
  RHOML RHOV MWL MWV
twin flash2w_local.solve flash2w_hand_check.solve VF LF2 'X1("N-PENTANE")' 'Y("WATER")' HL1 \
  HL2 HV RHOL1 RHOML1 MWL1 K1W K2W L1FACTOR
twin flash3_local.solve flash3_hand_check.solve VF LF1 'X1("BENZENE")' 'X2("TOLUENE")' HL1 HL2 \
  HV RHOL1 RHOL2 MWL1 MWL2 L2FACTOR
twin lle_local.solve - LF1 'X1("BENZENE")' 'X2("WATER")' 'K("BENZENE")' 'K("WATER")' HL1 HL2 \
  H RHOL1 RHOL2 MWL1 MWL2
twin lwe_local.solve lwe_hand_check.solve LF1 'X1("BENZENE")' HL1 HL2 H RHOL1 RHOML1 MWL1
twin bubble_point_local.solve phase_bubble_point.solve T 'Y("BENZENE")' 'K("TOLUENE")' HL HV \
  RHOL RHOML RHOV MWL MWV
twin dew_point_local.solve phase_dew_point.solve T 'X("BENZENE")' HL HV RHOL RHOV MWL MWV
twin entropy_local.solve phase_mixture_entropy.solve S
# Mixtures whose local split settles slowly, or which the stability check
# starts again from a liquid that would form: each converges from no
# start values, to its rigorous twin's phases.
for file in flash2_local_restart.solve flash2_local_settle.solve; do
  solve "$file"
  twin "$file" - VF 'X("METHANOL")' 'X("N-HEXANE")' 'X("WATER")' 'Y("METHANOL")' 'Y("WATER")'
done
for file in flash2w_local_hexane_ethanol.solve flash2w_local_methanol_hexane.solve; do
  solve "$file"
  twin "$file" - VF LF1 LF2 'X1("WATER")' 'X1("N-HEXANE")' 'Y("WATER")' 'Y("N-HEXANE")'
done

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "all local property problems solved to their rigorous twins"
