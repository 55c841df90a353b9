#!/usr/bin/env bash
# A liquid 1 of free water's kind on the procedure basis, whose routine
# places the water itself: the answer is the routine's, and a line says
# why the liquid stands (never a move's line alone beside a liquid 1 that
# is still water). flash2w_water_liquid_kept.solve gives the state and its
# numbers; flash2w_water_liquid_procedure_vfr.solve, T free, converges to
# the Equation basis's answer (a move there went round a cycle until the
# iteration limit, leaving the solve unconverged). The move beside a stream
# downstream that reads its VFR: stream_free_water_move_downstream.solve on
# every pair of bases; and a move the element alone takes back, a flash
# beside it.
source "$(dirname "$0")/../common/qzhost_checks.sh"
# the line of a move (at a fixed T and P the element splits again beside
# free water)
moved="moved into the free water's place\|the free water's: split again beside free water"
stands="F: its liquid 1 is water (at least 99 %), the answer of its FLASHBASIS's routine, which places the free water itself; it stands"

file=$files/flash2w_water_liquid_kept.solve
out=$(qz_exec solve --file "$file" --values all 2>&1); status=$?
[ $status -eq 0 ] || { echo "FAIL: exit $status"; echo "$out" | head -20; exit 1; }
value() { awk -v p="$1" '$1 == p { print $2; exit }' <<<"$out"; }
awk -v vf="$(value F.VF)" -v lf1="$(value F.LF1)" -v lf2="$(value F.LF2)" \
    -v xw="$(value 'F.X1("WATER")')" 'BEGIN {
  d = vf - 0.9878458270878346; if (d < 0) d = -d
  exit !(d <= 1e-6 && lf2 <= 1e-9 && lf1 > 0.01 && xw >= 0.99) }' ||
  { echo "FAIL: not the routine's answer (VF 0.987846, a liquid 1 of water, no free water)";
    grep -E '^  F\.(VF|LF1|LF2|X1\("WATER"\)) ' <<<"$out"; fail=1; }
if grep -q "$moved" <<<"$out" &&
  ! grep -q 'Newton takes F back; the first answer is kept' <<<"$out"; then
  echo "FAIL: the move into the free water's place is said, its failure is not"
  grep '^stability' <<<"$out"; fail=1
fi
grep -qF "$stands" <<<"$out" || { echo "FAIL: no line saying why the liquid stands"; fail=1; }

file=$files/flash2w_water_liquid_procedure_vfr.solve
out=$(qz_exec solve --file "$file" --values all 2>&1); status=$?
[ $status -eq 0 ] && grep -qE '^converged in' <<<"$out" ||
  { echo "FAIL: $(basename "$file"): exit $status, not converged"; echo "$out" | head -20; exit 1; }
awk -v t="$(value F.T)" -v lf2="$(value F.LF2)" -v xw="$(value 'F.X1("WATER")')" 'BEGIN {
  d = t - 124.30425661405955; if (d < 0) d = -d
  e = xw - 0.9995309007552544; if (e < 0) e = -e
  exit !(d <= 1e-6 && lf2 <= 1e-9 && e <= 1e-9) }' ||
  { echo "FAIL: $(basename "$file"): not the Equation basis's answer (T 124.304257, no free water)"
    grep -E '^  F\.(T|LF2|X1\("WATER"\)) ' <<<"$out"; fail=1; }
grep -qF "$stands" <<<"$out" ||
  { echo "FAIL: $(basename "$file"): no line saying why the liquid stands"; fail=1; }
! grep -q "$moved" <<<"$out" ||
  { echo "FAIL: $(basename "$file"): a move its routine takes back is tried"; fail=1; }

# The move beside a stream that reads the moved element's VFR, on every
# pair of bases: S1 the vapour alone and S2 at the VFR it passes on, or
# "not converged" with the line that says why: the PV and TV forms take a
# vapour fraction from 0 to 1, so that on S1, at T and P both fixed, they
# hold no vapour alone, and on S2 no VFR above 1 (moved there from S1's
# first answer, the move's rule is named); "ProcedurePH" downstream holds
# it, or ends saying that VFR lies beyond 0 to 1. Never the first answer,
# a liquid 1 of water, kept. Sampled, S1 on "Equation" alone.
file=stream_free_water_move_downstream.solve
bases=(Equation SmoothEquation Procedure ProcedurePH ProcedurePV ProcedureTV)
upstream=("${bases[@]}")
! qz_sampled || upstream=(Equation)
for b1 in "${upstream[@]}"; do
  for b2 in "${bases[@]}"; do
    solve_options=(--global GLOBALFLASHSMOOTHTOL=1e-14 --set "S1.FLASHBASIS=$b1"
      --set "S2.FLASHBASIS=$b2")
    qz_run "$files/$file"
    before=$fail
    fail=0
    lines=()
    case $b1/$b2 in
      ProcedurePV/* | ProcedureTV/*) lines=("^fix S1\.VFR in place of S1\.[TP]: S1's FLASHBASIS") ;;
      Equation/Procedure[PT]V | SmoothEquation/Procedure[PT]V) lines=(
        '^not converged: S1\.PFLASH2W\(1\): its liquid 1 is water \(at least 99 %\), which its form holds as free water'
        "FLASHBASIS \"$b2\" gives [TP] from a vapour fraction from 0 to 1, which its routine takes, so it holds no S2\.VFR 1\.30247") ;;
      */Procedure[PT]V) lines=("FLASHBASIS \"$b2\" gives [TP] from a vapour fraction from 0 to 1, which its routine takes, so it holds no S2\.VFR 1\.30247") ;;
      */ProcedurePH) [ $qz_status -eq 0 ] || lines=('^S2\.VFR 1\.30247 lies beyond 0 to 1') ;;
    esac
    if [ ${#lines[@]} -eq 0 ]; then
      qz_solve S1 1e-9 "$file" VF=1 LF1=0 LF2=0
      qz_solve 'S1.PFLASH2W(1)' 1e-9 "$file" VFR=1.302474295061054
      qz_solve S2 1e-9 "$file" T=135.51256104035076 VF=1
    else
      [ $qz_status -eq 1 ] && qz_has "$qz_out" '^not converged: ' ||
        { echo "FAIL: exit $qz_status, not \"not converged\""; fail=1; }
      for line in "${lines[@]}"; do
        qz_has "$qz_out" "$line" || { echo "FAIL: no line matches '$line'"; fail=1; }
      done
    fi
    [ $fail -eq 0 ] || echo "(the above: $file, S1 on $b1, S2 on $b2)"
    fail=$((fail | before))
  done
done
# The same with S1's T free and its H fixed: the move takes S1 to its PT
# form's state at that H, the vapour alone at the fixed-T file's T, and
# the rule holds as there: S2 at the VFR it passes on, or "not converged"
# naming the rule where S2's form holds no VFR above 1. Never the first
# answer (S1 0.0095 K higher, a liquid 1 of water) kept. Known failures,
# kept as data with their reason: S2 on "Procedure" beside an equation
# basis reaches the iteration limit from the first answer (S2 at the free
# water's incipient edge, where Newton creeps) before the move is tried;
# S1 on "ProcedurePV" or "ProcedureTV" with H fixed, and "ProcedurePH"
# downstream of a procedure basis, end unconverged from starts far from
# the state (25 C), without the line that says what to write.
file=stream_free_water_move_downstream_enthalpy.solve
for pair in Equation/Equation Equation/SmoothEquation Equation/ProcedurePH \
  Equation/ProcedurePV Equation/ProcedureTV SmoothEquation/Equation \
  SmoothEquation/ProcedurePH SmoothEquation/ProcedurePV Procedure/Equation \
  Procedure/Procedure ProcedurePH/SmoothEquation ProcedurePH/Procedure; do
  b1=${pair%/*} b2=${pair#*/}
  solve_options=(--global GLOBALFLASHSMOOTHTOL=1e-14 --set "S1.FLASHBASIS=$b1"
    --set "S2.FLASHBASIS=$b2")
  before=$fail
  fail=0
  case $b2 in
    Procedure[PT]V)
      qz_run "$files/$file"
      line="FLASHBASIS \"$b2\" gives [TP] from a vapour fraction from 0 to 1, which its routine takes, so it holds no S2\.VFR 1\.30247"
      [ $qz_status -eq 1 ] &&
        qz_has "$qz_out" '^not converged: S1\.PFLASH2W\(1\): its liquid 1 is water \(at least 99 %\), which its form holds as free water' ||
        { echo "FAIL: exit $qz_status, not \"not converged\" naming the free-water rule"; fail=1; }
      qz_has "$qz_out" "$line" || { echo "FAIL: no line matches '$line'"; fail=1; }
      ;;
    *)
      # A smoothed S1 holds VF some 4e-12 short of 1, which its H turns
      # into some 3e-9 K of T and, VFR rising 13 a kelvin there, 4e-8 of it.
      tolerance=1e-9
      [ "$b1" != SmoothEquation ] || tolerance=1e-7
      qz_solve S1 1e-8 "$file" T=160.8145235208603 VF=1 LF1=0 LF2=0
      qz_solve 'S1.PFLASH2W(1)' $tolerance "$file" VFR=1.302474295061054
      qz_solve S2 1e-9 "$file" T=135.51256104035076 VF=1
      ;;
  esac
  [ $fail -eq 0 ] || echo "(the above: $file, S1 on $b1, S2 on $b2)"
  fail=$((fail | before))
done
# The element alone takes its move back (T free, VFR fixed: the answer of
# flash2w_watery_liquid_vapour_fraction.solve, T 169.726088 C, a liquid 1
# of water the routine gives too): with a flash beside that reads its H,
# the first answer stands as without it.
solve_options=(--instance G=PROPS_FLASH2 --components G=PROPANE,N-BUTANE,N-PENTANE,BENZENE,WATER
  --fix G.P=5 --fix 'G.Z("PROPANE")=0.02' --fix 'G.Z("N-BUTANE")=0.02'
  --fix 'G.Z("N-PENTANE")=0.03' --fix 'G.Z("BENZENE")=0.03' --fix 'G.Z("WATER")=0.9'
  --connect F.H=G.H)
qz_solve F 1e-6 flash2w_watery_liquid_vapour_fraction.solve T=169.726088 VF=0.5 LF1=0.5 LF2=0
qz_has "$qz_out" '^stability: with its liquid 1 as free water: .*; the first answer is kept$' ||
  { echo "FAIL: flash2w_watery_liquid_vapour_fraction.solve beside G: the move's line"; fail=1; }
unset solve_options
[ $fail -eq 0 ] && echo "qzhost free-water move: ok"
exit $fail
