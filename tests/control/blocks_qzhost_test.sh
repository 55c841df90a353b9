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

[ $fail -eq 0 ] && echo "qzhost control blocks solved by hand: ok"
exit $fail
