#!/usr/bin/env bash
# qzhost --value-type where the host refuses a block (the nth request of
# the run fails, QZHOST_TEST_FAIL_ALLOCATION=N): a value type of each kind
# whose making throws std::bad_alloc ends the run with exit 1, nothing on
# stdout and the one line "qzhost: out of memory while making the types",
# never "creating QZ_... failed: std::bad_alloc"; from the first request on
# until the run no longer meets the failure, each run either ends so or
# prints what the run without the hook prints. Called as SCRIPT
# QZHOST_TEST_SERVER: the tests' build of qzhost, the one that reads the
# hook.
source "$(dirname "$0")/../common/qzhost_checks.sh"

line="qzhost: out of memory while making the types"
for type in TEMPERATURE TIMESCALERPARAMETER INTEGERPARAMETER0_VEXRXNBASECFG \
            COMPBASISVAL_MATERIALSTREAM; do
  qz_exec --value-type "$type" >"$dir/whole" 2>&1 ||
    { echo "FAIL: --value-type $type: exit $?"; fail=1; continue; }
  QZHOST_TEST_FAIL_ALLOCATION=1 qz_refused "--value-type $type, the first block refused" "$line" "" \
    --value-type "$type"
  # The requests after the first, until one run does not meet the failure.
  for ((n = 2; n <= 50; ++n)); do
    QZHOST_TEST_FAIL_ALLOCATION=$n qz_exec --value-type "$type" >"$dir/out" 2>"$dir/err"
    got=$?
    if [ $got -eq 0 ] && cmp -s "$dir/out" "$dir/whole" && [ ! -s "$dir/err" ]; then
      break
    fi
    [ $got -eq 1 ] && [ "$(cat "$dir/err")" == "$line" ] && [ ! -s "$dir/out" ] ||
      { echo "FAIL: --value-type $type, request $n refused: exit $got, stderr: $(head -c 300 "$dir/err")"; fail=1; }
  done
  [ $n -le 50 ] || { echo "FAIL: --value-type $type: 50 requests refused and no whole run"; fail=1; }
done

[ $fail -eq 0 ] && echo "qzhost --value-type out of memory: ok"
exit $fail
