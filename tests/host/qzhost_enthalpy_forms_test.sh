#!/usr/bin/env bash
# A fixed enthalpy with T free, no start value, on every basis that holds
# the state, and the line that names what to write where a basis cannot:
#   - at a binary's three-phase temperature, where the enthalpy spans an
#     interval at one T and P, the equation bases and ProcedurePV give the
#     three phases in the amounts the PH routine gives (ProcedurePH), at the
#     T the heads derive by hand; "Procedure" (one split a T) ends not
#     converged, naming the forms that hold it, the enthalpy fixed or
#     passed on through a connection;
#   - two liquids (and a liquid beside free water) start at the T whose
#     split holds the enthalpy;
#   - an electrolyte flash's stream starts at the T whose split holds its
#     enthalpy, as other streams do;
#   - ProcedurePH with the vapour fraction fixed starts the enthalpy
#     that gives it;
#   - a local form's three-phase flash near a plait point converges on
#     the equation bases;
#   - ProcedurePV (T from the vapour fraction) holds no enthalpy beyond the
#     bubble or dew point's: it ends not converged with the line saying
#     what to write;
#   - ProcedureTV and ProcedurePV with P and H fixed on a bare flash
#     element (P a fixed value, no unknown) start at the T and VF whose
#     phases hold the enthalpy.
# tests/ is the second argument.
set -uo pipefail
qzhost=$1
tests=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../common/qzhost_checks.sh"
files=$tests

# The stream at 1 bar (the file's head): every basis that holds it.
for basis in Equation SmoothEquation ProcedurePH ProcedurePV; do
  solve_options=(--global "GLOBALFLASHBASIS=$basis")
  qz_solve S 2e-6 streams/three_phase_enthalpy.solve T=61.08800827 VF=0.1739997 LF1=0.162533 \
    LF2=0.663467
done
solve_options=(--global GLOBALFLASHBASIS=Procedure)
qz_run "$tests/streams/three_phase_enthalpy.solve"
[ $qz_status -eq 1 ] && qz_has "$qz_out" '^not converged: ' &&
  qz_has "$qz_out" '^S.s FLASHBASIS "Procedure" gives its phases from T and P, so it holds S\.H only where the enthalpy moves with T: where three phases stand at one T and P \(a binary.s three-phase temperature\), the enthalpy spans an interval that no T gives; for such a state take FLASHBASIS "ProcedurePH", "ProcedurePV" or "Equation"$' ||
  { echo "FAIL: Procedure at the three-phase temperature: exit $qz_status"; echo "$qz_out"; fail=1; }
# The same enthalpy passed on through a connection (a heater: S1's H plus
# 0.01 through a signal block) is given as a fixed one: the same line.
qz_run "$tests/streams/sensor_heater_three_phases.solve"
[ $qz_status -eq 1 ] && qz_has "$qz_out" '^not converged: ' &&
  qz_has "$qz_out" '^S2.s FLASHBASIS "Procedure" gives its phases from T and P, so it holds S2\.H only where the enthalpy moves with T: where three phases stand at one T and P \(a binary.s three-phase temperature\), the enthalpy spans an interval that no T gives; for such a state take FLASHBASIS "ProcedurePH", "ProcedurePV" or "Equation"$' ||
  { echo "FAIL: Procedure at the three-phase temperature through a connection: exit $qz_status"; echo "$qz_out" | grep -v '^  '; fail=1; }

# The three-phase and free-water flashes at 20 bar across the interval
# (n-hexane/water 0.3/0.7: the vapour fraction 0.02 to 0.5 at these
# enthalpies): each basis as ProcedurePH at the hand-derived T (173.20161952
# C with two liquids, 173.19826844 C beside pure free water: the heads of
# the two files).
for family in PROPS_FLASH3:173.20161952 PROPS_FLASH2W:173.19826844; do
  type=${family%%:*} t=${family#*:}
  sed -e "s/^instance F .*/instance F $type/" "$tests/properties/flash2w_three_phase_enthalpy.solve" |
    if [ "$type" = PROPS_FLASH3 ]; then grep -v '^global WATERID'; else cat; fi >"$dir/$type.solve"
  qz_pick -0.019 -0.016 -0.013 -0.010 -0.007
  for h in "${picked[@]}"; do
    solve_options=(--set F.FLASHBASIS=ProcedurePH --fix "F.H=$h")
    qz_run "$dir/$type.solve"
    reference=$qz_out
    [[ $'\n'$reference == *$'\n''converged in '* ]] ||
      { echo "FAIL: $type ProcedurePH at H $h"; echo "$reference"; fail=1; continue; }
    vf=$(awk '$1 == "F.VF" { print $2; exit }' <<<"$reference")
    for basis in Equation SmoothEquation ProcedurePV; do
      # The smoothed basis at FLASHSMOOTHTOL 1e-14, where it displaces
      # nothing of these figures (at its default it moves VF by 4e-5 near
      # the interval's ends, by design).
      solve_options=(--set "F.FLASHBASIS=$basis" --fix "F.H=$h")
      [ "$basis" = SmoothEquation ] && solve_options+=(--set F.FLASHSMOOTHTOL=1e-14)
      files=$dir qz_solve F 2e-6 "$type.solve" T="$t" VF="$vf"
    done
  done
done

# "Procedure" beside free water inside that interval: the three phases
# hold the enthalpy at one T, which its TP flash cannot give; its line
# says so, never that no state has it.
solve_options=(--set F.FLASHBASIS=Procedure --fix F.H=-0.013)
qz_run "$dir/PROPS_FLASH2W.solve"
[ $qz_status -eq 1 ] &&
  qz_has "$qz_out" '^F.s FLASHBASIS "Procedure" gives its phases from T and P, so it holds F\.H only where the enthalpy moves with T: .*' &&
  ! qz_has "$qz_out" 'holds no state' ||
  { echo "FAIL: Procedure beside free water at the three-phase temperature"; echo "$qz_out" | grep -v '^  '; fail=1; }

# Two liquids with H fixed (the file's head: the enthalpy of 60 C), and a
# liquid beside free water at the same enthalpy, on every basis and
# property mode.
sed -e 's/^instance F PROPS_LLE/instance F PROPS_LWE/' "$tests/properties/lle_enthalpy.solve" \
  >"$dir/lwe_enthalpy.solve"
for basis in Equation SmoothEquation Procedure; do
  for mode in Rigorous Local; do
    solve_options=(--set "F.FLASHBASIS=$basis" --set "F.PROPMODE=$mode")
    files=$tests qz_solve F 2e-6 properties/lle_enthalpy.solve T=60 'X1("WATER")=0.00493888' \
      'X2("TOLUENE")=0.00026401' LF1=0.502350
    files=$dir qz_solve F 2e-6 lwe_enthalpy.solve T=60 'X1("WATER")=0.00494022' LF1=0.502482
  done
done

# Two liquids below a binary's three-phase temperature, no vapour (the
# file's head: the three-phase flash's enthalpy of -55 C), on every basis
# and property mode that holds it: the split of one liquid keeps
# propane's share in the vapour far below, and the two liquids' split is
# searched from the start all the same.
for basis in Equation SmoothEquation Procedure ProcedurePH; do
  for mode in Rigorous Local; do
    solve_options=(--global "GLOBALFLASHBASIS=$basis" --global "GLOBALPROPMODE=$mode"
      --global GLOBALFLASHSMOOTHTOL=1e-14)
    qz_solve S 2e-6 streams/two_liquids_below_three_phase_enthalpy.solve T=-55 VF=0 \
      LF2=0.7299929446
    # A vapour and the organic liquid just past a binary's three phases
    # beside free water (the file's head: the PH routine's T).
    qz_solve S 2e-6 streams/free_water_vapour_organic_enthalpy.solve T=141.34695057 \
      VF=0.98377730 LF2=0
    # The equation bases start there: the split beside free water leaves
    # the free water no room (the vapour takes all its water), and the
    # one-liquid split starts from the organic liquid it settled, not from
    # the one-liquid root's liquid.
    case $basis in
      *Equation)
        qz_has "$qz_out" '^initialisation: .*split S\.PFLASH2W\(1\): T 141\.347 from its enthalpy, S\.PFLASH2W\(1\): VF 0\.983777, LF2 0$' ||
          { echo "FAIL: $basis $mode: the organic liquid's start"; echo "$qz_out"; fail=1; } ;;
    esac
    # A vapour beside the watery liquid, one liquid (the file's head: the
    # PH routine's T), where a split from the feed holds no liquid.
    qz_solve S 2e-6 streams/one_liquid_enthalpy_watery_liquid.solve T=37.0135480 VF=0.8652553
  done
done

# The electrolyte flash's stream with H fixed (the file's head): the liquid
# 0.05 K below its bubble point, no vapour. The flash has no routine of its
# own: every basis but the smoothed one holds the phases' complementarity
# exactly and meets the equation basis's enthalpy there. The smoothed
# relations keep a vapour (VF VFACTOR = 2.5e-7 at this state, VF 1.7e-4),
# whose enthalpy at 129.90436 C lies 5.6e-6 GJ/kmol above: that basis is
# asked for the enthalpy its TP form gives there.
for basis in Equation SmoothEquation Procedure ProcedurePH ProcedurePV; do
  h=-0.030975018094850943
  if [ $basis = SmoothEquation ]; then
    h=$(qz_exec solve --file "$tests/streams/electrolyte_enthalpy.solve" \
      --global "GLOBALFLASHBASIS=$basis" --free S.H --fix S.T=129.90436 --values all 2>&1 |
      awk '$1 == "S.H" { print $2; exit }')
    solve_options=(--global "GLOBALFLASHBASIS=$basis" --fix "S.H=$h")
    qz_solve S 2e-6 streams/electrolyte_enthalpy.solve T=129.90436
    continue
  fi
  solve_options=(--global "GLOBALFLASHBASIS=$basis" --fix "S.H=$h")
  qz_solve S 2e-6 streams/electrolyte_enthalpy.solve T=129.90436 VF=0
done

# The same stream with TRUECOMPS "Yes" written on forms of plain
# components (the file's head): no equation gives its true components'
# generation, and the check says what to write in place of "fix 2 of";
# written as it says, the three-phase form holds the state.
for phases in Vapor-Liquid-Liquid Vapor-Liquid-FreeWater Liquid-FreeWater Vapor-Only; do
  solve_options=(--set "S.VALIDPHASES=$phases")
  qz_run "$tests/streams/true_components_three_phases.solve"
  advice="S\.TRUECOMPS \"Yes\" asks for a flash on true components, which S holds only with VALIDPHASES \"Liquid-Only\" or \"Vapor-Liquid\": on \"$phases\" no equation gives its true components' generation S\.GEN; set S\.TRUECOMPS \"No\" \(as the stream gives itself there\), or S\.VALIDPHASES \"Vapor-Liquid\" or \"Liquid-Only\"$"
  [ $qz_status -eq 1 ] && qz_has "$qz_out" "^under-specified by 2: $advice" &&
    qz_has "$qz_out" '^not converged: the degrees-of-freedom check failed: ' &&
    qz_has "$qz_out" "^$advice" && ! qz_has "$qz_out" '^under-specified by 2: fix ' ||
    { echo "FAIL: TRUECOMPS \"Yes\" on $phases: no line saying what to write"; grep -v '^  ' <<<"$qz_out"; fail=1; }
done
solve_options=(--set S.TRUECOMPS=No)
qz_solve S 2e-6 streams/true_components_three_phases.solve T=129.90436 VF=0

# ProcedurePH (T and the phases from the enthalpy) with a vapour fraction
# fixed and T free: the enthalpy starts where the routine gives that
# fraction, a bubble or dew point's at its region's edge. The files' heads
# derive T by hand (Raoult's law; the dew point's as tested in
# qzhost_ordinary_starts_test.sh).
solve_options=(--global GLOBALFLASHBASIS=ProcedurePH)
qz_solve S 5e-6 streams/half_vapour_feed.solve T=126.9361 'X("BENZENE")=0.216980'
qz_solve S 5e-6 streams/bubble_point_feed.solve T=123.7755 VF=0 'Y("BENZENE")=0.492013'
solve_options=(--global GLOBALFLASHBASIS=ProcedurePH --fix S.VFR=1)
qz_solve S 5e-6 streams/bubble_point_feed.solve T=129.1860 VF=1 'X("BENZENE")=0.161410'
# With T fixed and P free, the bubble pressure (the file's head, Raoult's
# law): P starts from within the liquid region and H at the routine's T to
# its rounding, so that Newton ends where it starts; every other basis
# that takes T or the fraction as well.
for basis in ProcedurePH Equation Procedure ProcedurePV ProcedureTV; do
  solve_options=(--set "S.FLASHBASIS=$basis")
  qz_solve S 1e-8 streams/procedure_ph_bubble_pressure.solve P=10.00083608 VF=0 \
    'Y("N-PENTANE")=0.5280665489' 'Y("N-HEPTANE")=0.1300855412'
done
# Where the one-liquid form's TP flash jumps (a second liquid forming
# beside its answers), the PH routine refuses the enthalpies between the
# jump's sides: the start searches past them, with T free and with P free,
# to the jump's edge where that is the state (a bubble point), or beyond
# it; the files' heads check each answer against the TP flash. Every row
# on ProcedurePH and on Equation alike.
for basis in ProcedurePH Equation; do
  for row in 0:-1.1179268 0.4:81.3946589 -0.2:-6.9976706; do
    solve_options=(--set "S.FLASHBASIS=$basis" --fix "S.VFR=${row%%:*}")
    qz_solve S 1e-7 streams/procedure_ph_fraction_jump_edge.solve "T=${row#*:}" 'P=2'
  done
  solve_options=(--set "S.FLASHBASIS=$basis")
  qz_solve S 1e-7 streams/procedure_ph_bubble_pressure_jump.solve P=21.4353664 VF=0 \
    'X("WATER")=0.7'
  # VFR beyond 0 to 1 with P free (Raoult's law, the file's head).
  for row in -0.2:1.29204363 1.5:0.42429664; do
    solve_options=(--set "S.FLASHBASIS=$basis" --fix "S.VFR=${row%%:*}")
    qz_solve S 1e-8 streams/procedure_ph_pressure_beyond.solve "P=${row#*:}"
  done
done
# n-hexane/water 30/70 at 81.7 C over two liquids: the bubble pressure is
# the binary's three-phase point, where the PH routine's T stands still
# as H moves; the line names the bases that hold it.
printf 'instance S MATERIALSTREAM\ncomponents S N-HEXANE,WATER\nset S.VALIDPHASES Vapor-Liquid-FreeWater\nset S.FLASHBASIS ProcedurePH\nfix S.FR 100\nfix S.FCR("N-HEXANE") 30\nfix S.FCR("WATER") 70\nfix S.T 81.7\nfix S.VFR 0\nfree S.P\n' >"$dir/three_phase_bubble_pressure.txt"
out=$(qz_exec solve --file "$dir/three_phase_bubble_pressure.txt" 2>&1)
status=$?
[ $status -eq 1 ] && qz_has "$out" '^not converged: ' &&
  qz_has "$out" '^S.s FLASHBASIS "ProcedurePH" gives T from P and H: with S\.VFR 0 and S\.T fixed, P free, .*over two liquids of a binary, three phases at one T and P, its T stands still as H moves, .*take FLASHBASIS "Equation", or "ProcedureTV"' ||
  { echo "FAIL: the three-phase bubble pressure on ProcedurePH: exit $status"; echo "$out"; fail=1; }

# ProcedurePV and ProcedureTV (T or P from the vapour fraction) with H
# fixed beyond the bubble and dew points' (a benzene/toluene liquid, a
# vapour): the line says what to write.
for basis in ProcedurePV ProcedureTV; do
  for h in -0.04 0.03; do
    out=$(qz_exec solve --instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE \
      --set S.VALIDPHASES=Vapor-Liquid --global GLOBALFLASHBASIS=$basis --fix S.FR=100 \
      --fix 'S.FCR("BENZENE")=50' --fix 'S.FCR("TOLUENE")=50' --fix S.P=1 --free S.T \
      --fix "S.H=$h" 2>&1)
    status=$?
    [ $status -eq 1 ] && qz_has "$out" '^not converged: ' &&
      qz_has "$out" "^take FLASHBASIS \"ProcedurePH\" in place of \"$basis\" for S\\.H: " ||
      { echo "FAIL: $basis at H $h: exit $status"; echo "$out"; fail=1; }
  done
done

# The same forms on a bare flash element, whose P is a fixed value, no
# unknown: n-pentane/ethanol/water at 1 bar and the enthalpy of 50 C (the
# file's head), on the forms that take the vapour fraction and on the
# equation basis.
for basis in ProcedureTV ProcedurePV Equation; do
  solve_options=(--set "F.FLASHBASIS=$basis")
  qz_solve F 1e-6 properties/flash3_tv_enthalpy_bare.solve T=50 VF=0.370541331
done
unset solve_options

# Near a plait point on local properties (the file's head, and 0.03 K
# nearer the boundary): the equation basis as the procedure basis on
# rigorous properties.
for t in 23.6 23.63048; do
  solve_options=(--set F.FLASHBASIS=Procedure --set F.PROPMODE=Rigorous --fix "F.T=$t")
  qz_run "$tests/properties/flash3_local_near_plait.solve"
  reference=$qz_out
  want_vf=$(awk '$1 == "F.VF" { print $2; exit }' <<<"$reference")
  want_lf1=$(awk '$1 == "F.LF1" { print $2; exit }' <<<"$reference")
  solve_options=(--fix "F.T=$t")
  qz_solve F 1e-8 properties/flash3_local_near_plait.solve VF="$want_vf" LF1="$want_lf1"
done
# The smoothed basis at the file's state: its default FLASHSMOOTHTOL keeps
# LF2 5e-7 and moves VF by as much.
solve_options=(--set F.FLASHBASIS=SmoothEquation)
qz_solve F 2e-6 properties/flash3_local_near_plait.solve VF="$want_vf" LF1="$want_lf1"

[ $fail -eq 0 ] && echo "qzhost fixed enthalpies: ok"
exit $fail
