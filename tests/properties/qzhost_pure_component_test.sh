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

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "pure benzene is a liquid below 79.673 C and a vapour above on every basis and mode"
