#!/usr/bin/env bash
# A flash of one member: pure benzene at 1 bar is a liquid below its
# boiling point and a vapour above it, on every basis and property mode of
# the two- and three-phase flashes, from T, P and Z alone. By the
# routines' Antoine constants (A 6.90565, B 1211.033, C 220.790, mmHg and
# C), 1 bar = 750.062 mmHg boils at B / (A - log10 750.062) - C =
# 1211.033 / (6.90565 - 2.875097) - 220.790 = 79.673 C. A single member's
# relation and its phase sums both read y = x at the start: only the
# relation gives its K = p_sat / P.
# Under the sanitizers (QZ_SWEEP=sample) every seventh state of the grid:
# 9 of its 60, each type, basis, mode and temperature among them, and each
# type with each basis.
source "$(dirname "$0")/../common/qzhost_checks.sh"

at=0
for type in PROPS_FLASH2 PROPS_FLASH3; do
  for basis in Procedure Equation SmoothEquation; do
    for mode in Rigorous Local; do
      for case in 70:0 79.5:0 80:1 95:1 110:1; do
        at=$((at + 1))
        if qz_sampled && [ $(((at - 1) % 7)) -ne 0 ]; then continue; fi
        t=${case%:*} want=${case#*:}
        printf '%s\n' "instance F $type" "components F BENZENE" "set F.FLASHBASIS $basis" \
          "set F.PROPMODE $mode" "global GLOBALFLASHSMOOTHTOL 1e-14" "fix F.T $t" "fix F.P 1" \
          'fix F.Z("BENZENE") 1' >"$dir/pure.solve"
        out=$(qz_exec solve --file "$dir/pure.solve" --values all 2>&1)
        before=$fail fail=0
        [[ $'\n'$out == *$'\n''converged in '* ]] || { echo "FAIL: $type $basis/$mode at $t C: not converged"; fail=1; }
        # VF within 1e-6 of 0 or 1.
        qz_values "$out" F 1e-6 "$type $basis/$mode at $t C" VF="$want"
        [ $fail -eq 0 ] || grep -E '^(not )?converged|^initialisation' <<<"$out"
        fail=$((before | fail))
      done
    done
  done
done

# One component at its boiling point (tests/streams/one_component_boiling.
# solve, whose head derives the figures): water at 1.01325 bar boils at
# 99.99682974 C, where every vapour fraction is a state, and so is every
# enthalpy between the saturated liquid's and vapour's. Each basis that
# gives T from the fraction or the enthalpy (or the phases from them)
# answers it: VF 0.5 and 0.9, H -0.02 in its place, and the TV form (T
# fixed at the boiling point, P free). "Procedure" gives its phases from
# T and P, a vapour or a liquid on either side of that T: it names the
# forms that hold the state.
files=$2/..
for basis in Equation SmoothEquation ProcedurePH ProcedurePV ProcedureTV; do
  # The smoothed basis at FLASHSMOOTHTOL 1e-14, where it displaces nothing
  # of these figures.
  options=(--set "S.FLASHBASIS=$basis" --global GLOBALFLASHSMOOTHTOL=1e-14)
  solve_options=("${options[@]}")
  qz_solve S 1e-6 streams/one_component_boiling.solve T=99.99682974 VF=0.5 H=-0.01777957569
  solve_options=("${options[@]}" --fix S.VFR=0.9)
  qz_solve S 1e-6 streams/one_component_boiling.solve T=99.99682974 VF=0.9 H=-0.00151950419
  solve_options=("${options[@]}" --free S.VFR --fix S.H=-0.02)
  qz_solve S 1e-6 streams/one_component_boiling.solve T=99.99682974 VF=0.44537726
  solve_options=("${options[@]}" --fix S.T=99.99682974 --free S.P)
  qz_solve S 1e-6 streams/one_component_boiling.solve P=1.01325 VF=0.5
done
# The same steam on the two-liquid and free-water forms, where a sheet's
# one setting puts it: one liquid, so liquid 1 holds it on
# "Vapor-Liquid-Liquid"; on "Vapor-Liquid-FreeWater" a liquid of water is
# the free water by the form's rule, liquid 1 absent (the equation basis;
# a procedure basis's routine places the water itself, in liquid 1, and
# the smoothed relations hold two liquids of one composition at alike
# fractions: their T and VF are checked). Each row: form, basis, then the
# liquids' fractions at VF 0.5 and at H -0.02 (VF 0.44537726), "-" where
# not checked.
for row in "Vapor-Liquid-Liquid Equation 0.5:0 0.55462274:0" \
  "Vapor-Liquid-Liquid SmoothEquation 0.5:0 0.55462274:0" \
  "Vapor-Liquid-Liquid ProcedurePH 0.5:0 0.55462274:0" \
  "Vapor-Liquid-Liquid ProcedureTV 0.5:0 0.55462274:0" \
  "Vapor-Liquid-FreeWater Equation 0:0.5 0:0.55462274" \
  "Vapor-Liquid-FreeWater SmoothEquation - -" \
  "Vapor-Liquid-FreeWater ProcedurePV - -"; do
  read -r form basis half enthalpy <<<"$row"
  options=(--set "S.VALIDPHASES=$form" --set "S.FLASHBASIS=$basis")
  # Within 1e-6 of the figures at the default FLASHSMOOTHTOL where the
  # liquids are not checked; else at 1e-14, where it displaces nothing.
  [ "$half" = - ] || options+=(--global GLOBALFLASHSMOOTHTOL=1e-14)
  for spec in "VFR 0.5 $half" "H 0.44537726 $enthalpy"; do
    read -r fixed vf liquids <<<"$spec"
    solve_options=("${options[@]}")
    [ "$fixed" = VFR ] || solve_options+=(--free S.VFR --fix S.H=-0.02)
    checks=(T=99.99682974 VF="$vf")
    [ "$liquids" = - ] || checks+=(LF1="${liquids%:*}" LF2="${liquids#*:}")
    qz_solve S 1e-6 streams/one_component_boiling.solve "${checks[@]}"
  done
done
# A dry feed on the free-water form is its water-free state: benzene alone
# boils at 80.09999336 C at 1.01325 bar (the file's head), liquid 1 the
# organic liquid, no free water.
for basis in Equation SmoothEquation ProcedurePH ProcedureTV; do
  solve_options=(--set "S.FLASHBASIS=$basis" --global GLOBALFLASHSMOOTHTOL=1e-14)
  qz_solve S 1e-6 streams/one_component_boiling_free_water.solve T=80.09999336 VF=0.5 LF1=0.5 LF2=0
done

for spec in "VFR:" "H:--free S.VFR --fix S.H=-0.02"; do
  solve_options=(--set S.FLASHBASIS=Procedure ${spec#*:})
  qz_run "$files/streams/one_component_boiling.solve"
  [ $qz_status -eq 1 ] && qz_has "$qz_out" "^S.s FLASHBASIS \"Procedure\" gives its phases from T and P, so it holds S\.${spec%%:*} only where the [a-z ]+ moves with T: where one component boils \\(a feed of one component at its boiling point\\), the [a-z ]+ spans an interval that no T gives" ||
    { echo "FAIL: Procedure at the boiling point (${spec%%:*}): exit $qz_status"; echo "$qz_out" | grep -v '^  '; fail=1; }
done
unset solve_options

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "pure benzene is a liquid below 79.673 C and a vapour above on every basis and mode;"
echo "water at its boiling point takes every fraction and enthalpy between its phases'"
