#!/usr/bin/env bash
# qzhost as the shell tests' fork server (QZHOST_TEST_SERVE, reached
# through qz_exec of tests/common/qzhost_checks.sh): a case run in a child
# of the server gives what the same run in a process of its own gives, byte
# for byte and with its exit code: stdout and stderr apart; one file for
# both (2>&1: a warning on stderr before the lines of stdout, a refusal
# after them); a full or a closed stdout; the case's standard input,
# folder and environment (a test hook given to one case reaches that case, not the
# next). A child that a signal ends is told as 128 + the signal, as bash
# tells a process's; a server whose input ends exits 0.
set -uo pipefail
QZ_SERVE=on
source "$(dirname "$0")/../common/qzhost_checks.sh"
streams=$(cd "$(dirname "$0")/../streams" && pwd)
[ -n "${qz_server_PID:-}" ] || { echo "FAIL: no server"; exit 1; }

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

# A child that a signal ends: 128 + SIGTERM (15), as bash tells it, and the
# server serves on. The request written by hand: its stdin a FIFO that a
# writer holds open and never writes to, so that the child waits on it.
mkfifo "$dir/fifo"
exec {hold}<>"$dir/fifo"
printf '%s\0' 3 solve --file /dev/stdin 0 "$dir" "$dir/fifo" /dev/null /dev/null >&"${qz_server[1]}"
for _ in $(seq 100); do
  child=$(pgrep -P "$qz_server_PID") && break
  sleep 0.1
done
kill -TERM "$child"
read -r -u "${qz_server[0]}" got
[ "$got" == 143 ] || { echo "FAIL: a child ended by SIGTERM: '$got', expected 143"; fail=1; }
exec {hold}>&-
qz_exec --value-type TEMPERATURE >/dev/null 2>&1 && [ "$qz_by" == server ] ||
  { echo "FAIL: no case served after a child was killed"; fail=1; }

# The end of its input ends the server with exit 0.
qz_stop
got=$?
[ $got -eq 0 ] || { echo "FAIL: the server ended with $got"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost fork server: ok"
exit $fail
