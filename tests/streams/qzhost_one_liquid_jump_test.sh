#!/usr/bin/env bash
# A one-liquid stream whose vapour fraction (or an enthalpy passed on)
# with T free falls into the two-phase TP flash's jump: every basis that
# converged there called a state the TP flash does not give a solution, or
# failed with no word of the jump (on the smoothed basis, a bubble point at
# the jump's edge that its smoothing moves past it, saying so). Each ends
# "not converged", one line
# saying where the jump lies (as the procedure bases' routines name it:
# the files' heads) and what to write; a fraction just past the jump is
# still the TP flash's state. A stream with free water whose PT form's
# vapour fraction jumps likewise (its split beside free water holding the
# fraction at a state the PT form leaves), or its enthalpy likewise (the
# equation bases converged at a state the PT form does not give, its
# enthalpy there another), or stands at the PT form's state meeting it.
# The electrolyte flash of a mixture without ions holds the plain one-liquid
# form's states and refuses its jumps alike.
# A sampled run (common/qzhost_checks.sh) takes each file's first row and
# its last, and the first basis and the last of each sweep.
# tests/ is the second argument.
set -uo pipefail
qzhost=$1
files=$2
source "$(dirname "$0")/../common/qzhost_checks.sh"
# FILE STREAMS BASIS OPTIONS LINE (a pattern): FILE solved with the
# FLASHBASIS of each of STREAMS set to BASIS and the further values fixed
# (set:PATH=VALUE set) ends not converged, exit 1, with LINE among what it
# prints, once. A local form's parameter set, fitted at each trial liquid,
# gives the rigorous form's jump.
while IFS='|' read -r file streams basis options line; do
  [ -z "$file" ] && continue
  solve_options=()
  for stream in $streams; do solve_options+=(--set "$stream.FLASHBASIS=$basis"); done
  for option in $options; do
    case $option in
      set:*) solve_options+=(--set "${option#set:}") ;;
      *) solve_options+=(--fix "$option") ;;
    esac
  done
  qz_run "$files/$file"
  count=$(grep -cE "$line" <<<"$qz_out")
  [ $qz_status -eq 1 ] && qz_has "$qz_out" '^not converged: ' && [ "$count" -eq 1 ] ||
    { echo "FAIL: $file on $basis $options: not one line '$line'"; grep -v '^  ' <<<"$qz_out"; fail=1; }
done < <(qz_pick_rows <<'EOF_ROWS'
streams/one_liquid_jump_fraction.solve|S|Equation||^S\.PFLASH2\(1\) holds no state of one liquid at S\.VFR 0\.2: the TP flash's vapour fraction jumps from 0 to 0\.300416 at -18\.3665 C, .*set S\.VALIDPHASES "Vapor-Liquid-Liquid" .*or fix S\.VFR outside 0 to 0\.300416$
streams/one_liquid_jump_fraction.solve|S|SmoothEquation||^S\.PFLASH2\(1\) holds no state of one liquid at S\.VFR 0\.2: the TP flash's vapour fraction jumps from 0 to 0\.300416 at -18\.3665 C
streams/one_liquid_jump_fraction.solve|S|SmoothEquation|S.VFR=0|^S\.PFLASH2\(1\) holds S\.VFR 0 at its bubble point at -18\.3665 C, the edge of the TP flash's jump .* hold its vapour fraction at 0\.000499875 in place of 0, .*; set S\.FLASHBASIS "Equation", or S\.PFLASH2\(1\)\.FLASHSMOOTHTOL 1e-14, .*$
streams/one_liquid_jump_fraction.solve|S|Equation|set:S.PFLASH2(1).PROPMODE=Local|^S\.PFLASH2\(1\) holds no state of one liquid at S\.VFR 0\.2: the TP flash's vapour fraction jumps from 0 to 0\.300416 at -18\.3665 C
streams/one_liquid_jump_enthalpy.solve|S1 S2|Equation|set:S1.PFLASH2(1).PROPMODE=Local set:S2.PFLASH2(1).PROPMODE=Local|^S2\.PFLASH2\(1\) holds no state of one liquid at S2\.H -0\.0470933 GJ/kmol: the TP flash's enthalpy jumps from -0\.04806[0-9]* to -0\.03753[0-9]* GJ/kmol at -42\.4219 C
streams/one_liquid_jump_fraction.solve|S|Equation|S.VFR=0.1|^S\.PFLASH2\(1\) holds no state of one liquid at S\.VFR 0\.1: the TP flash's vapour fraction jumps from 0 to 0\.300416 at -18\.3665 C
streams/one_liquid_jump_fraction.solve|S|ProcedurePV||the TP flash's jumps from 0 to 0\.300416 at -18\.3665 C
streams/one_liquid_jump_fraction.solve|S|ProcedurePV||^for such a state set S\.VALIDPHASES "Vapor-Liquid-Liquid" .*or fix S\.VFR outside 0 to 0\.300416$
streams/one_liquid_jump_fraction.solve|S|Procedure||^S\.PFLASH2\(1\) holds no state of one liquid at S\.VFR 0\.2: the TP flash's vapour fraction jumps from 0 to 0\.300416 at -18\.3665 C
streams/one_liquid_jump_enthalpy.solve|S1 S2|Equation||^S2\.PFLASH2\(1\) holds no state of one liquid at S2\.H -0\.0470933 GJ/kmol: the TP flash's enthalpy jumps from -0\.04806[0-9]* to -0\.03753[0-9]* GJ/kmol at -42\.4219 C, .*or pass S2\.H a value outside
streams/one_liquid_jump_enthalpy.solve|S1 S2|SmoothEquation||^S2\.PFLASH2\(1\) holds no state of one liquid at S2\.H .*jumps from .* at -42\.4219 C
streams/one_liquid_jump_enthalpy.solve|S1 S2|ProcedurePH||the TP flash's enthalpy jumps past it at -42\.4219 C
streams/one_liquid_jump_enthalpy.solve|S1 S2|ProcedurePH||^for such a state set S2\.VALIDPHASES "Vapor-Liquid-Liquid" .*or pass S2\.H a value outside the jump$
streams/one_liquid_jump_enthalpy.solve|S1 S2|Procedure||^S2\.PFLASH2\(1\) holds no state of one liquid at S2\.H -0\.0470933 GJ/kmol: the TP flash's enthalpy jumps from -0\.04806[0-9]* to -0\.03753[0-9]* GJ/kmol at -42\.4219 C
streams/free_water_fraction_in_jump.solve|S|Equation||^S\.PFLASH2W\(1\) holds no state at S\.VFR 0\.001: its PT form's vapour fraction jumps past it at T 67\.489[0-9]* C, .*or fix S\.T in place of S\.VFR$
streams/free_water_fraction_in_jump.solve|S|SmoothEquation||^S\.PFLASH2W\(1\) holds no state at S\.VFR 0\.001: its PT form's vapour fraction jumps past it at T 67\.489[0-9]* C
streams/free_water_fraction_in_jump.solve|S|Procedure||^S.s FLASHBASIS "Procedure" gives its phases from T and P, so it holds S\.VFR only where the vapour fraction moves with T: where the phases its TP flash gives change with T the vapour fraction jumps, and no state has a value inside the jump: fix S\.VFR outside it, or S\.T in place of S\.VFR$
streams/free_water_fraction_in_jump.solve|S|Equation|set:S.PFLASH2W(1).PROPMODE=Local|^S\.PFLASH2W\(1\) holds no state at S\.VFR 0\.001: its PT form's vapour fraction jumps past it at T 67\.489[0-9]* C
streams/free_water_enthalpy_in_jump.solve|S|Equation||^S\.PFLASH2W\(1\) holds no state at S\.H -0\.0364302 GJ/kmol: its PT form's enthalpy jumps from -0\.0378933 to -0\.0330038 GJ/kmol at T 13\.141[0-9]* C, .*fix S\.H at a value its PT form reaches on either side of the jump, or fix S\.T in place of S\.H$
streams/free_water_enthalpy_in_jump.solve|S|SmoothEquation||^S\.PFLASH2W\(1\) holds no state at S\.H -0\.0364302 GJ/kmol: its PT form's enthalpy jumps from -0\.0378933 to -0\.0330038 GJ/kmol at T 13\.141[0-9]* C
streams/free_water_enthalpy_in_jump.solve|S|Equation|set:S.PFLASH2W(1).PROPMODE=Local|^S\.PFLASH2W\(1\) holds no state at S\.H -0\.0364302 GJ/kmol: its PT form's enthalpy jumps from -0\.0378933 to -0\.0330038 GJ/kmol at T 13\.141[0-9]* C
streams/free_water_enthalpy_in_jump.solve|S|ProcedurePH||^S.s FLASHBASIS "ProcedurePH" gives T from P and H, and its routine gives none for S\.H -0\.0364302 GJ/kmol: its answer jumps from -0\.0378933 to -0\.0330038 GJ/kmol at 13\.1414 C and 0\.78 bar, .*fix S\.H at a value on either side of the jump, or fix S\.T in place of S\.H$
streams/free_water_enthalpy_in_jump.solve|S|Procedure||^S\.PFLASH2W\(1\) holds no state at S\.H -0\.0364302 GJ/kmol: its PT form's enthalpy jumps from -0\.0378933 to -0\.0330038 GJ/kmol at T 13\.141[0-9]* C
streams/procedure_ph_fixed_t_in_jump.solve|S|ProcedurePH||^not converged: S\.PFLASH2W\(1\).s FLASHBASIS "ProcedurePH" gives T from P and H, and no enthalpy gives S\.T 61\.1052 C: its routine's T jumps from 61\.0895 C to 61\.7397 C at H -0\.008163[0-9]* GJ/kmol
streams/procedure_ph_fixed_t_in_jump.solve|S|ProcedurePH||^for that T take FLASHBASIS "Procedure" or "Equation", or fix S\.H in place of S\.T$
streams/chain_enthalpy_in_jump.solve|S1 S2 S3|Equation||^S3\.PFLASH2\(1\) holds no state of one liquid at S3\.H -0\.0486655 GJ/kmol: the TP flash's enthalpy jumps from -0\.049417 to -0\.0451191 GJ/kmol at -60\.99[0-9]* C, .*set S3\.VALIDPHASES
streams/chain_enthalpy_in_jump.solve|S1 S2 S3|ProcedurePH||^for such a state set S3\.VALIDPHASES "Vapor-Liquid-Liquid" .*or pass S3\.H a value outside the jump$
streams/two_stream_fraction_pressure_jump.solve|S1 S2|Equation||^S2\.PFLASH2\(1\) holds no state of one liquid at S2\.VFR 0\.301373: the TP flash's vapour fraction jumps from 0 to 0\.30686 at 2\.1424[0-9]* bar, .*or pass S2\.VFR a value outside 0 to 0\.30686$
streams/two_stream_fraction_pressure_jump.solve|S1 S2|SmoothEquation||^S2\.PFLASH2\(1\) holds no state of one liquid at S2\.VFR 0\.301373: the TP flash's vapour fraction jumps from 0 to 0\.30686 at 2\.1424[0-9]* bar
streams/two_stream_fraction_pressure_jump.solve|S1 S2|Procedure||^S2\.PFLASH2\(1\) holds no state of one liquid at S2\.VFR 0\.301373: the TP flash's vapour fraction jumps from 0 to 0\.30686 at 2\.1424[0-9]* bar
streams/two_stream_fraction_pressure_jump.solve|S1 S2|ProcedureTV||^for such a state set S2\.VALIDPHASES "Vapor-Liquid-Liquid" .*or pass S2\.VFR a value outside 0 to 0\.30686$
streams/chain_free_water_enthalpy_in_jump.solve|S1 S2 S3|Equation||^S3\.PFLASH2W\(1\) holds no state at S3\.H -0\.0342367 GJ/kmol: its PT form's enthalpy jumps from -0\.0366848 to -0\.0242173 GJ/kmol at T 25\.76[0-9]* C
streams/chain_free_water_enthalpy_in_jump.solve|S1 S2 S3|ProcedurePH||^S3.s FLASHBASIS "ProcedurePH" gives T from P and H, and its routine gives none for S3\.H -0\.0342367 GJ/kmol: its answer jumps from -0\.0366848 to -0\.0242173 GJ/kmol at 25\.7608 C and 0\.6 bar
streams/electrolyte_one_liquid_state.solve|S|Equation|S.P=1 S.VFR=0.05|^S\.PEFLASH2\(1\) holds no state of one liquid at S\.VFR 0\.05: the TP flash's vapour fraction jumps from 0 to 0\.204764 at 26\.1406 C, .*set S\.TRUECOMPS "No" and S\.VALIDPHASES "Vapor-Liquid-Liquid" \(or "Vapor-Liquid-FreeWater" with global WATERID WATER\), .*or fix S\.VFR outside 0 to 0\.204764$
EOF_ROWS
)
# Past the jump the TP flash's state stands, a second liquid beside it or
# not (the procedure PV routine's T), and a second liquid's form holds the
# state in the jump (its three phases at the binary's three-phase T).
for basis in Equation ProcedurePV; do
  solve_options=(--set "S.FLASHBASIS=$basis" --fix S.VFR=0.31)
  qz_solve S 1e-9 streams/one_liquid_jump_fraction.solve T=25.3682264833 VF=0.31
done
solve_options=(--set S.VALIDPHASES=Vapor-Liquid-Liquid)
qz_solve S 1e-9 streams/one_liquid_jump_fraction.solve T=61.0880082742 VF=0.2
# The enthalpy of the vapour and one liquid past that jump, stable beside
# no free water: that state, not the split beside free water meeting it
# elsewhere (the file's head).
for basis in Equation SmoothEquation; do
  for mode in Rigorous Local; do
    solve_options=(--set "S.FLASHBASIS=$basis" --set "S.PFLASH2W(1).PROPMODE=$mode")
    qz_solve S 1e-5 streams/free_water_stable_one_liquid.solve T=67.9813993 VF=0.382366 LF2=0
  done
done
# An enthalpy the equation bases met at a state that is no state of its
# PT form (the vapour over a watery liquid where the PT form gives its
# split beside free water): the PT form's state at that enthalpy, on every
# basis that takes T from it (the file's head).
qz_pick Equation SmoothEquation Procedure ProcedurePH
for basis in "${picked[@]}"; do
  for mode in Rigorous Local; do
    solve_options=(--set "S.FLASHBASIS=$basis" --set "S.PFLASH2W(1).PROPMODE=$mode")
    qz_solve S 1e-5 streams/free_water_enthalpy_own_state.solve T=41.9269 VF=0.129912 \
      LF1=0.233127 LF2=0.636961
  done
done
# A fraction inside a jump that the TP flash's fraction falls back to and
# meets further on (another liquid's answer between): that state, on every
# basis that takes T free ("ProcedurePH" aside, whose PH routine refuses
# the enthalpies near it).
qz_pick Procedure Equation SmoothEquation ProcedurePV ProcedureTV
for basis in "${picked[@]}"; do
  solve_options=(--set "S.FLASHBASIS=$basis")
  qz_solve S 1e-5 streams/one_liquid_fraction_past_jump.solve T=58.676758 VF=0.796495
done
# An enthalpy whose answer the equation bases move to the TP flash's
# state there: the state, on both property modes (a local form's set
# fitted anew at the phases placed).
for basis in Equation SmoothEquation; do
  for mode in Rigorous Local; do
    solve_options=(--set "S.FLASHBASIS=$basis" --set "S.PFLASH2(1).PROPMODE=$mode")
    qz_solve S 1e-5 streams/one_liquid_enthalpy_tp_state.solve T=109.195508 VF=0.399693
  done
done
# The electrolyte flash's stream of a mixture without ions is the plain
# stream's: at 113.2043 C the TP flash's state from the feed (a watery
# liquid), not the toluene-rich one settled from toluene pure, and its
# vapour fraction or enthalpy given with T free gives that T back, on every
# basis (the file's head; the smoothed basis displaced by its default
# tolerance). The plain stream alike.
qz_pick Equation SmoothEquation Procedure ProcedurePH ProcedurePV ProcedureTV
for basis in "${picked[@]}"; do
  tolerance=1e-7
  [ $basis = SmoothEquation ] && tolerance=3e-6
  for given in S.VFR=0.2689751792 S.T=113.2043 S.H=-0.0246213074581; do
    solve_options=(--global "GLOBALFLASHBASIS=$basis" --free S.T --free S.VFR --fix "$given")
    qz_solve S $tolerance streams/electrolyte_one_liquid_state.solve T=113.2043 \
      VF=0.2689751792 'X("WATER")=0.9964295035'
  done
done
for basis in Equation Procedure; do
  solve_options=(--global "GLOBALFLASHBASIS=$basis" --set S.TRUECOMPS=No)
  qz_solve S 1e-7 streams/electrolyte_one_liquid_state.solve T=113.2043 VF=0.2689751792
done
# An enthalpy passed on to a procedure form that gives T (or P) from the
# vapour fraction, whose routine refuses the fractions of the TP flash's
# jump beside the state: the TP flash's state past them (the file's head),
# the start stepping past the refused fractions, not ending at them.
while read -r basis s1t s1p s2p t vf; do
  solve_options=(--set "S2.FLASHBASIS=$basis" --fix "S1.T=$s1t" --fix "S1.P=$s1p"
    --fix "S2.P=$s2p")
  qz_solve S2 1e-6 streams/procedure_forms_enthalpy_past_refusals.solve T=$t VF=$vf
done < <(qz_pick_lines <<'EOF_ROWS'
ProcedureTV 60 4 1.5 76.210908 0.964325
ProcedurePV 60 4 1.5 76.210908 0.964325
ProcedureTV 25.318555 1.61218 0.403045 44.765344 0.919840
ProcedurePV 25.318555 1.61218 1.61218 70.377742 0.875890
EOF_ROWS
)
# A dew point whose first drop is watery, the host's reading of the TP
# flash taking a benzene-rich drop just above it: the state stands on the
# forms that take the fraction (the file's head).
qz_pick ProcedureTV ProcedurePV
for basis in "${picked[@]}"; do
  solve_options=(--set "S.FLASHBASIS=$basis")
  qz_solve S 1e-6 streams/procedure_tv_dew_point_watery_drop.solve T=85.629973 VF=1
  qz_values "$qz_out" 'S.PFLASH2(1)' 1e-5 streams/procedure_tv_dew_point_watery_drop.solve \
    'X("WATER")=0.99969'
done
# T and P fixed on ProcedurePH where its PH routine's T jumps past that T
# (the table above): no enthalpy gives it, so the solve ends at its start,
# no iteration run; "Procedure" and "Equation", which the line names, hold
# the state (the file's head).
solve_options=(--set S.FLASHBASIS=ProcedurePH)
qz_run "$files/streams/procedure_ph_fixed_t_in_jump.solve"
! qz_has "$qz_out" '^iteration +1:' ||
  { echo "FAIL: procedure_ph_fixed_t_in_jump on ProcedurePH: Newton ran past the start"; fail=1; }
for basis in Procedure Equation; do
  solve_options=(--set "S.FLASHBASIS=$basis")
  qz_solve S 1e-5 streams/procedure_ph_fixed_t_in_jump.solve H=-0.0080394 VF=0.751752 \
    LF1=0.063176 LF2=0.185072
done
unset solve_options
[ $fail -eq 0 ] && echo "qzhost one-liquid jump: ok"
