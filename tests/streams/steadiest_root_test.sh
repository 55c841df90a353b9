#!/usr/bin/env bash
# Streams whose enthalpy or vapour fraction is passed on with T free, where
# the PT form meets that value at two T, each state unstable against a
# liquid that would take its liquid's place (or one stable): every basis
# gives the state stable against every liquid, else the least deep, as the
# files' heads derive. Rows: file, basis, S2.T expected (C), within 1e-3 K
# (smoothed relations move T by some 1e-4 K; the other root lies kelvins
# away). Known failures kept as data with their reason, below the table.
# A sampled run (common/qzhost_checks.sh) takes each file's first row and
# its last.
set -uo pipefail
qzhost=$1
here=$(dirname "$0")
source "$here/../common/qzhost_checks.sh"
fail=0
while read -r file basis want; do
  [ -z "$file" ] && continue
  out=$(qz_exec solve --file "$here/$file" --global "GLOBALFLASHBASIS=$basis" --values all 2>&1)
  grep -qE '^converged in' <<<"$out" || { echo "FAIL: $file $basis: not converged"; fail=1; continue; }
  got=$(awk '/^values:/ { on = 1; next } on && $1 == "S2.T" { print $2; exit }' <<<"$out")
  awk -v g="$got" -v w="$want" 'BEGIN { d = g - w; if (d < 0) d = -d; exit !(g != "" && d <= 0.01) }' ||
    { echo "FAIL: $file $basis: S2.T $got, expected $want"; fail=1; continue; }
  echo "$file $basis: S2.T $got"
done < <(qz_pick_rows <<'TABLE'
two_roots_heater_one_liquid.solve    Equation        173.132341
two_roots_heater_one_liquid.solve    SmoothEquation  173.132341
two_roots_heater_one_liquid.solve    Procedure       173.132341
two_roots_heater_one_liquid.solve    ProcedurePH     173.132341
two_roots_enthalpy_connected.solve   Equation        164.470010
two_roots_enthalpy_connected.solve   SmoothEquation  164.470010
two_roots_enthalpy_connected.solve   Procedure       164.470010
two_roots_enthalpy_connected.solve   ProcedurePH     164.470010
two_roots_free_water_enthalpy.solve  Equation        51.339271
two_roots_free_water_enthalpy.solve  SmoothEquation  51.339271
two_roots_free_water_enthalpy.solve  Procedure       51.339271
two_roots_free_water_heater.solve    Equation        61.824141
two_roots_free_water_heater.solve    SmoothEquation  61.824141
two_roots_free_water_heater.solve    Procedure       61.824141
two_roots_free_water_heater.solve    ProcedurePH     61.824141
two_roots_free_water_fraction.solve  Equation        50.721761
two_roots_free_water_fraction.solve  SmoothEquation  50.721761
two_roots_free_water_fraction.solve  Procedure       50.721761
two_roots_free_water_fraction.solve  ProcedurePV     50.721761
two_roots_free_water_coupled_local.solve  Equation        159.368925
two_roots_free_water_coupled_local.solve  SmoothEquation  159.368925
two_roots_free_water_coupled_local.solve  Procedure       159.368925
two_roots_free_water_coupled_local.solve  ProcedurePV     159.368925
two_roots_free_water_trial_beside.solve   Equation        165.474928
two_roots_free_water_trial_beside.solve   SmoothEquation  165.474928
two_roots_free_water_trial_beside.solve   Procedure       165.474928
two_roots_free_water_trial_beside.solve   ProcedurePH     165.474928
two_roots_far_enthalpy_connected.solve     Equation        57.242841
two_roots_far_enthalpy_connected.solve     SmoothEquation  57.242841
two_roots_far_enthalpy_connected.solve     Procedure       57.242841
two_roots_far_enthalpy_fixed.solve         Equation        70.377742
two_roots_far_enthalpy_fixed.solve         SmoothEquation  70.377742
two_roots_far_enthalpy_fixed.solve         Procedure       70.377742
two_roots_far_enthalpy_fixed.solve         ProcedurePH     70.377742
two_roots_far_enthalpy_fixed.solve         ProcedurePV     70.377742
two_roots_far_enthalpy_low_pressure.solve  Equation        44.765344
two_roots_far_enthalpy_low_pressure.solve  SmoothEquation  44.765344
two_roots_far_enthalpy_low_pressure.solve  Procedure       44.765344
two_roots_far_enthalpy_low_pressure.solve  ProcedurePH     44.765344
two_roots_far_enthalpy_low_pressure.solve  ProcedurePV     44.765344
TABLE
)
# Where Newton does not reach the steadier state (here the iteration limit
# comes first, on the basis whose smoothed relations take the most
# iterations there), the less steady answer is no solution: the solve
# ends unconverged and says where the state lies, never exit 0 at the
# other root (49.5636 C: the head's less steady state).
# Rows: file, basis, iteration limit, the T the line names.
while read -r file basis limit at; do
  [ -z "$file" ] && continue
  out=$(qz_exec solve --file "$here/$file" --global "GLOBALFLASHBASIS=$basis" \
    --max-iterations "$limit" 2>&1)
  rc=$?
  if [ $rc -eq 0 ] || ! grep -q "^not converged: .*at T $at C too, the state every basis takes" <<<"$out" ||
    ! grep -q "^fix S2.T in place of S2.VFR: .* lying at T $at C; or allow more iterations" <<<"$out"; then
    echo "FAIL: $file $basis --max-iterations $limit: exit $rc, expected the line naming T $at"
    grep -E '^(not )?converged|^fix' <<<"$out"
    fail=1
    continue
  fi
  echo "$file $basis --max-iterations $limit: not converged, the state at T $at named"
done <<'TABLE'
two_roots_free_water_fraction.solve       SmoothEquation  2  50.7214
TABLE
# The move to the steadier state starts it whole, a local form's set
# fitted anew at the phases placed: Newton needs no iteration there (it
# had needed more than 3, and ended unconverged naming T 159.369 C).
out=$(qz_exec solve --file "$here/two_roots_free_water_coupled_local.solve" \
  --global GLOBALFLASHBASIS=Equation --max-iterations 0 --values all 2>&1)
got=$(awk '/^values:/ { on = 1; next } on && $1 == "S2.T" { print $2; exit }' <<<"$out")
grep -q '^converged in 0 iterations' <<<"$out" &&
  awk -v g="$got" 'BEGIN { d = g - 159.368925; exit !(g != "" && d <= 1e-3 && d >= -1e-3) }' ||
  { echo "FAIL: two_roots_free_water_coupled_local.solve Equation --max-iterations 0: S2.T $got"
    grep -E '^(not )?converged' <<<"$out"; fail=1; }
# two_roots_free_water_enthalpy has no row on ProcedurePH: S1's T is one
# its PH routine gives at no enthalpy (its T jumps past it), so the solve
# ends at its start saying so (procedure_ph_fixed_t_in_jump.solve, S1 alone:
# qzhost_one_liquid_jump_test.sh).
[ $fail -eq 0 ] && echo "steadiest roots: ok"
exit $fail
