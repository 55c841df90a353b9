#!/usr/bin/env bash
# The equilibrium constant and the concentration conversion held in the test
# holder, solved by `qzhost solve --file` to the values worked out by hand
# (each file's header gives them), and the electrolyte case, whose stand-in
# routine computes nothing, ending as a reported failure naming it.

# The checks (tests/common/qzhost_checks.sh); solve FILE NAME=VALUE...:
# each value of H within 1e-9 relative.
source "$(dirname "$0")/../common/qzhost_checks.sh"
solve() { qz_solve H 1e-9 "$@"; }

# ln K = 1 + 300/300, K = e^2; with A = 40 the caps 35 and 1e15 bind.
solve keq_correlation.solve FLASH.TEQ=26.85 'LNKEQ("R1")=2.0' 'KEQ("R1")=7.38905609893065'
solve keq_cap.solve 'LNKEQ("R1")=35.0' 'KEQ("R1")=1e15'
# dGr = -32.93 - 17.16 + 2 (23.49) kJ/mol; ln K = -dGr / (R 298.15 K).
solve keq_ideal_gas.solve FLASH.DG_0=-0.00311 'LNKEQ("R1")=1.2545798773751429' \
  'KEQ("R1")=3.5063649616058643'
# Z (0.6, 0.4): molarity Z RHO with RHO 0.0322316; partial pressure Z P at 1 bar.
solve conc_molarity.solve 'FLASH.CONC("BENZENE")=0.01933896' 'FLASH.CONC("TOLUENE")=0.01289264'
solve conc_partial_pressure.solve 'FLASH.CONC("BENZENE")=60000' 'FLASH.CONC("TOLUENE")=40000'
# Mass concentration Z RHO MWS with MWS (78.114, 92.141) of the configuration
# model: 0.01933896 x 78.114 and 0.01289264 x 92.141 kg/m3.
solve conc_mass.solve 'FLASH.CONC("BENZENE")=1.51064352144' 'FLASH.CONC("TOLUENE")=1.18794074224'

# The electrolyte method: K of WATER = H+ + OH- from the formation data,
# dG 79.885 kJ/mol, on the mole-fraction scale:
# K = exp(-79885 / (8.314462618 x 298.15)) x 0.018015^2.
solve keq_electrolyte.solve 'KEQ("R1")=3.2811194e-18' 'FLASH.STOIC_COEF("WATER")=-1.0'

[ $fail -eq 0 ] && echo "qzhost equilibrium constant and concentrations solved by hand: ok"
exit $fail
