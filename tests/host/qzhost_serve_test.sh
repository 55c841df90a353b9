#!/usr/bin/env bash
# The shell tests' case server (qzhost_test_server, reached through
# qz_exec of tests/common/qzhost_checks.sh): a case run in a child of the
# server gives what the same run in a process of its own gives, byte for
# byte and with its exit code: stdout and stderr apart; one file for both
# (2>&1: a warning on stderr before the lines of stdout, a refusal after
# them); a full or a closed stdout; lines the caller writes to the same
# file before and after the case; a pipeline; the case's standard input,
# folder and environment (a test hook given to one case reaches that case,
# not the next). A child that a signal ends is told as 128 + the signal, as
# bash tells a process's; a server whose input ends exits 0; a malformed
# request ends it with exit 2 and one line. The qzhost a user runs serves
# nothing: with the old hook's variable set it does what its arguments say.
set -uo pipefail
QZ_SERVE=on
source "$(dirname "$0")/../common/qzhost_checks.sh"
streams=$(cd "$(dirname "$0")/../streams" && pwd)
checks=$(cd "$(dirname "$0")/../common" && pwd)/qzhost_checks.sh
[ -n "${qz_socket:-}" ] || { echo "FAIL: no server"; exit 1; }
server=$(dirname "$qzhost")/qzhost_test_server

{ cat "$streams/two_phase_feed.solve"; printf 'instance H1 HEATSTREAM\nfree H1.Q\nconnect S.H H1.Q\n'; } \
  >"$dir/tie.solve"
cp "$streams/two_phase_feed.solve" "$dir/here.solve"

# alike WHAT REDIRECTIONS ARGS...: `qzhost ARGS REDIRECTIONS` directly and
# `qz_exec ARGS REDIRECTIONS` served (in the main shell, so qz_by tells
# how it ran) leave the same exit code and the same files out and err.
alike() {
  local what=$1 redirections=$2 direct served
  shift 2
  rm -f "$dir"/{out,err}{,.direct}
  eval "\"\$qzhost\" \"\$@\" $redirections"
  direct=$?
  mv "$dir/out" "$dir/out.direct" 2>/dev/null
  mv "$dir/err" "$dir/err.direct" 2>/dev/null
  eval "qz_exec \"\$@\" $redirections"
  served=$?
  [ "$qz_by" == server ] || { echo "FAIL: $what: not served"; fail=1; }
  [ $served -eq $direct ] || { echo "FAIL: $what: exit $served served, $direct directly"; fail=1; }
  local file
  for file in out err; do
    [ -e "$dir/$file.direct" ] || continue
    cmp -s "$dir/$file" "$dir/$file.direct" ||
      { echo "FAIL: $what: $file differs:"; diff "$dir/$file.direct" "$dir/$file" | head -20; fail=1; }
  done
}

# what | redirections | arguments (in the scratch folder)
cd "$dir" || exit 1
while IFS='|' read -r what redirections args; do
  eval "set -- $args"
  alike "$what" "$redirections" "$@"
done <<TABLE
apart|>"\$dir/out" 2>"\$dir/err"|solve --file "\$dir/tie.solve"
stderr then stdout, one file|>"\$dir/out" 2>&1|solve --file "\$dir/tie.solve"
stdout then stderr, one file|>"\$dir/out" 2>&1|WORKSTREAM NOSUCHTYPE
a full stdout|>/dev/full 2>"\$dir/err"|solve --file "\$dir/here.solve"
a closed stdout|>&- 2>"\$dir/err"|solve --file "\$dir/here.solve" --json
the folder|>"\$dir/out" 2>"\$dir/err"|solve --file here.solve --values all
standard input|<"\$dir/tie.solve" >"\$dir/out" 2>"\$dir/err"|solve --file /dev/stdin
TABLE

# A hook in one case's environment reaches that case and no other.
QZHOST_TEST_FAIL_ALLOCATION=1 qz_refused "a hook for one case" \
  "qzhost: out of memory while making the types" "" --value-type TEMPERATURE
out=$(qz_exec --value-type TEMPERATURE 2>&1) || { echo "FAIL: the hook outlived its case: $out"; fail=1; }

# The caller's own open file, not one opened anew: what the caller writes
# before and after a case lands before and after the case's output.
{ echo before; "$qzhost" --value-type TEMPERATURE; echo after; } >"$dir/shape.direct" 2>&1
{ echo before; qz_exec --value-type TEMPERATURE; echo after; } >"$dir/shape" 2>&1
[ "$qz_by" == server ] || { echo "FAIL: the shape of lines around a case: not served"; fail=1; }
[ "$(head -1 "$dir/shape")" == before ] && [ "$(tail -1 "$dir/shape")" == after ] &&
  cmp -s "$dir/shape" "$dir/shape.direct" ||
  { echo "FAIL: lines around a case:"; diff "$dir/shape.direct" "$dir/shape" | head -20; fail=1; }
# A case in a pipeline's subshell is served too, its stdout the pipe.
"$qzhost" --value-type TEMPERATURE 2>&1 | cat >"$dir/pipe.direct"
qz_exec --value-type TEMPERATURE 2>&1 | cat >"$dir/pipe"
cmp -s "$dir/pipe" "$dir/pipe.direct" || { echo "FAIL: a case in a pipeline differs"; fail=1; }

# A child that a signal ends: 128 + SIGTERM (15), as bash tells it, and the
# server serves on. The case's stdin is a FIFO that a writer holds open and
# never writes to, so that the child waits on it.
mkfifo "$dir/fifo"
exec {hold}<>"$dir/fifo"
"$qz_client" "$qz_socket" solve --file /dev/stdin <"$dir/fifo" >/dev/null 2>&1 &
client=$!
child=
for _ in $(seq 100); do
  child=$(pgrep -P "$qz_server_pid") && break
  sleep 0.1
done
kill -TERM "$child"
wait "$client"
got=$?
[ "$got" == 143 ] || { echo "FAIL: a child ended by SIGTERM: '$got', expected 143"; fail=1; }
exec {hold}>&-
qz_exec --value-type TEMPERATURE >/dev/null 2>&1 && [ "$qz_by" == server ] ||
  { echo "FAIL: no case served after a child was killed"; fail=1; }

# A server lost mid-script runs no more cases, and nothing falls back to a
# direct run unsaid: the case ends 125 with the client's line, and the
# script fails at its exit although its own checks passed.
out=$(bash -c 'source "$1" "$2"
  kill -KILL "$qz_server_pid"
  sleep 0.2
  qz_exec --value-type TEMPERATURE >/dev/null
  echo "status $?"
  exit 0' - "$checks" "$qzhost" 2>&1)
got=$?
[ $got -eq 1 ] || { echo "FAIL: a script whose server was lost: exit $got, expected 1"; fail=1; }
for pattern in '^status 125$' '^qzhost_test_client: cannot reach the case server: ' \
  '^qzhost_checks: the case server ended with status 137$'; do
  qz_has "$out" "$pattern" || { echo "FAIL: a script whose server was lost: no line '$pattern'"; echo "$out"; fail=1; }
done

# The qzhost a user runs has no server in it: with the variable the old
# test hook read set to anything, a problem file with an unknown statement
# is refused (exit 2), as without it.
printf 'nosuchstatement S\n' >"$dir/bad.solve"
for value in 1 0 ""; do
  QZHOST_TEST_SERVE=$value "$qzhost" solve --file "$dir/bad.solve" >/dev/null 2>&1 </dev/null
  got=$?
  [ $got -eq 2 ] || { echo "FAIL: qzhost with QZHOST_TEST_SERVE='$value': exit $got, expected 2"; fail=1; }
done

# A malformed request ends a server of its own with exit 2 and one line,
# before it allocates anything by a count the request gives (under a 2 GB
# address space, where the sanitizers' shadow memory leaves room for it):
# its client is told that no answer came (125). BYTES is printf's format.
refused() {
  local what=$1 bytes=$2 pattern=$3 sock=$dir/refused.sock pid got line
  rm -f "$dir"/refused.{ready,err,answer} "$sock"
  mkfifo "$dir/refused.in" 2>/dev/null
  exec {keep}<>"$dir/refused.in"
  if [ -n "$limit" ]; then
    ( ulimit -v 2000000; exec "$server" --serve "$sock" ) <"$dir/refused.in" >"$dir/refused.ready" 2>"$dir/refused.err" &
  else
    "$server" --serve "$sock" <"$dir/refused.in" >"$dir/refused.ready" 2>"$dir/refused.err" &
  fi
  pid=$!
  for _ in $(seq 200); do [ -s "$dir/refused.ready" ] && break; sleep 0.05; done
  printf "$bytes" | "$qz_client" --raw "$sock" >"$dir/refused.answer" 2>/dev/null
  got=$?
  [ $got -eq 125 ] || { echo "FAIL: $what: the client's status $got, expected 125"; fail=1; }
  exec {keep}>&-
  wait $pid
  got=$?
  line=$(cat "$dir/refused.err")
  [ $got -eq 2 ] || { echo "FAIL: $what: the server's status $got, expected 2"; fail=1; }
  [[ $line != *$'\n'* && $line =~ ^qzhost_test_server:\ $pattern ]] ||
    { echo "FAIL: $what: the server said '$line'"; fail=1; }
}
limit=1
grep -qa __asan_init "$server" && limit=
long=$(printf '%0140000d' 0)
while IFS='|' read -r what bytes pattern; do
  refused "$what" "$bytes" "$pattern"
done <<'TABLE'
a count past the request|999999999\x00|a request names 999999999 arguments but holds 0 more fields$
one argument short|2\x00solve\x00|a request names 2 arguments but holds 1 more fields$
environment entries past the request|1\x00solve\x00999\x00A=1\x00|a request names 999 environment entries but holds 1 more fields$
a count not in digits|x1\x00|a request's number of arguments is 'x1', not a count$
a count of ten digits|1000000000\x00|a request's number of arguments is '1000000000', not a count$
no environment count|0\x00|a request cut short before its number of environment entries$
no standard files|0\x000\x00/\x00|a request holds 1 fields after its environment, not 2
a field too many|0\x000\x00/\x00---\x00x\x00|a request holds 3 fields after its environment, not 2
standard files unreadable|0\x000\x00/\x00ab\x00|a request's standard files are 'ab', not three
files open without descriptors|0\x000\x00/\x00111\x00|a request names 3 open standard files but carries 0 descriptors$
a last field without its NUL|0\x000\x00/\x00---|a request whose last field is not ended by a NUL byte$
an empty request||a connection that sent no request$
TABLE
refused "a request too long" "$long" "a request longer than 131072 bytes$"

# The end of its input ends the server with exit 0.
qz_stop
got=$?
[ $got -eq 0 ] || { echo "FAIL: the server ended with $got"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost case server: ok"
exit $fail
