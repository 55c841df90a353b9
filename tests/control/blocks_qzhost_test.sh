#!/usr/bin/env bash
# The logic, signal and controller blocks solved by `qzhost solve --file`
# at the inputs their files give, to the outputs worked out by hand in each
# file's head.
source "$(dirname "$0")/../common/qzhost_checks.sh"
solve() { local prefix=$1; shift; qz_solve "$prefix" 1e-9 "$@"; }

solve G logic_gate.solve OUTPUT_=1
solve L logic_compare.solve OUTPUT_=1
solve S signal_selector.solve OUTPUT_=20
solve S signal_sensor.solve OUTPUT_=100
solve C controller_steady.solve PVS=40 PVSF=40 SP=50 SPS=50 DBHIS=1 DBLOWS=1 OP=50 OPMAN=50 \
  OPS=50 OPMANS=50

# In a steady state a state whose equation is its time derivative alone
# keeps its value: the controller's output state in a loop that sets a
# stream's temperature (OP from the held OPMAN, clipped to its range), the
# latch's state. controller_loop.solve and latch_hold.solve derive them.
qz_solve C 1e-6 controller_loop.solve OPMAN=95 OPS=47.5 OPMANS=47.5 PVS=49.4042 PVSF=49.4042
qz_expect 0 "solve --file $files/controller_loop.solve" \
  '^problem: 2 instance\(s\), 0 port connection\(s\), 2 variable connection\(s\)$' \
  '^degrees of freedom: 87 equations, 87 unknowns: square$' '^held in a steady state: C\.OPMAN 95$' \
  '^  C\.OP = S\.T +95\.0 C$' '^  C\.OPMAN +95\.0  \(held in a steady state\)$'
qz_expect 0 "solve --file $files/controller_loop.solve --value C.OPMAN=250" \
  '^held in a steady state: C\.OPMAN 250$' '^  C\.OP = S\.T +200\.0 C$' '^  phase +vapour +vapour$'
solve G latch_hold.solve OUTPUT_=1 DEFAULT=1
qz_expect 0 "solve --file $files/latch_hold.solve" '^held in a steady state: G\.DEFAULT 1$'
solve_options=(--fix 'G.INPUT_(2)=1')
solve G latch_hold.solve OUTPUT_=0 DEFAULT=0
solve_options=()

[ $fail -eq 0 ] && echo "qzhost control blocks solved by hand: ok"
exit $fail
