#!/usr/bin/env bash
# qzhost refuses input it cannot use, in every mode, with its exit code and
# one line on stderr, and never crashes or reports success instead. Each row
# is one invocation: the exact exit code, the exact stderr ('' for none) and
# the lines stdout must hold ('' for an empty stdout). A sanitizer report, or
# host blocks left behind, would add to stderr and fail the row. Under the
# sanitizers (QZ_SWEEP=sample) a row repeated over several types or values
# runs for a sample of them, and the files of 256 MiB are left to the
# optimised build's run.
set -uo pipefail
qzhost=$1
plugin=$2  # the plug-in qzhost is linked with
fail=0
rows=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../common/qzhost_checks.sh"

# row EXIT STDERR STDOUT ARGS...: STDOUT holds lines (newline-separated) that
# must each be a whole line of the output.
row() {
  local status=$1 err=$2 out=$3
  shift 3
  local got gotOut gotErr="" why="" line
  gotOut=$(qz_exec "$@" 2>"$dir/stderr")
  got=$?
  IFS= read -r -d '' gotErr <"$dir/stderr"
  while [[ $gotErr == *$'\n' ]]; do gotErr=${gotErr%$'\n'}; done
  rows=$((rows + 1))
  [ "$got" -eq "$status" ] || why+=" exit $got, expected $status;"
  [ "$gotErr" == "$err" ] || why+=" stderr is not '$err';"
  if [ -z "$out" ]; then
    [ -z "$gotOut" ] || why+=" stdout is not empty;"
  else
    while IFS= read -r line; do
      [[ $'\n'$gotOut$'\n' == *$'\n'"$line"$'\n'* ]] || why+=" no stdout line '$line';"
    done <<<"$out"
  fi
  if [ -n "$why" ]; then
    echo "FAIL: qzhost $*:$why"
    echo "stderr: $gotErr"
    echo "stdout: ${gotOut:0:2000}"
    fail=1
  fi
}

# Files that are no problem, or a problem with bad statements.
: >"$dir/empty.txt"
printf '# a comment\n\n   # and another\n' >"$dir/comments.txt"
printf 'instance S1 WORK\033[31mSTREAM\377\\\n' >"$dir/raw.txt"
printf 'instance S1 WORK\0STREAM\n' >"$dir/nul.txt"
printf 'instance S1 WORKSTREAM\nfix S1.W 0x10\n' >"$dir/hex.txt"
printf 'instance S1 WORKSTREAM\nconect S1.OUT_WS S2.IN_WS\n' >"$dir/misspelt.txt"
long=$(printf '%4096s' '')
printf '#%s\ninstance S1 WORKSTREAM\n' "${long:1}" >"$dir/longest.txt"  # 4096 bytes: read
# The same first line after a UTF-8 byte-order mark, which is no part of it.
printf '\xef\xbb\xbf#%s\ninstance S1 WORKSTREAM\n' "${long:1}" >"$dir/marked.txt"
printf 'instance S1 WORKSTREAM\n#%s\n' "$long" >"$dir/long.txt"         # 4097 bytes: refused
# Another copy of the plug-in, and another path to the linked one.
mkdir "$dir/copy"
cp "$plugin" "$dir/copy/Tarnbrook360_1.so"
ln -s "$plugin" "$dir/link.so"
many=$(printf '0,%.0s' $(seq 4096))0  # 4097 values
# Settings: a type job's and a problem's, some malformed.
printf 'components MATERIALPORT WATER,METHANOL\nglobal T_MAX 500\nset MATERIALPORT.T "25"\n' >"$dir/port.txt"
printf 'instance S1 WORKSTREAM\n' >"$dir/instance.txt"
printf '# a type job places nothing\nplace VEXRXNRATECUSTOM.IRXNMODEL VEXRXNMODEL\n' >"$dir/place.txt"
printf 'set WORKSTREAM.NOSUCH 1\n' >"$dir/nosuch.txt"
printf 'instance S1 WORKSTREAM\nset S1.SPEED "fast\n' >"$dir/open.txt"
printf 'instance S1 WORKSTREAM\nset S1.SPEED "3"000\n' >"$dir/after.txt"
printf 'instance S1 WORKSTREAM\nset S1.SPEED fast\n' >"$dir/fast.txt"
printf 'instance S1 WORKSTREAM\nlistoption S1 PHASE\n' >"$dir/short.txt"
printf 'instance S1 WORKSTREAM\ncomponents S1 A,,B\n' >"$dir/empty-name.txt"
printf 'instance S1 WORKSTREAM\ncomponents S1.W WATER\n' >"$dir/no-list.txt"
printf 'instance S1 WORKSTREAM\nlistoption NC9 PROXANAL COAL\n' >"$dir/no-named-list.txt"
printf 'instance S1 WORKSTREAM\nglobal T_MAX 500\n' >"$dir/unlinked.txt"
printf 'instance F CORVANEFEED\nset F.EXPORT.EXPORTAS Other\n' >"$dir/invalid.txt"

# --- every mode: arguments and the plug-in ---------------------------------------------------
row 2 'qzhost: unknown type NOSUCHTYPE' '' NOSUCHTYPE
row 2 'qzhost: WORKSTREAM has no port NOSUCHPORT' '' --connect NOSUCHPORT WORKSTREAM
row 2 'qzhost: unknown option --frobnicate (qzhost --help for usage)' '' --frobnicate
row 2 'qzhost: --value-type needs a value' '' --value-type
row 2 'qzhost: --plugin needs a value' '' --plugin
row 2 'qzhost: cannot load plug-in /nonexistent/Tarnbrook360_1.so: No such file or directory' '' \
  --plugin /nonexistent/Tarnbrook360_1.so
row 2 "qzhost: --plugin $dir/copy/Tarnbrook360_1.so is not the plug-in qzhost is linked with ($plugin)" '' \
  --plugin "$dir/copy/Tarnbrook360_1.so" WORKSTREAM
row 0 '' '  value        real 10.0' --plugin "$dir/link.so" --value-type FLOW_MOL

# The component table: benzene's molar weight 78.114 kg/kmol and normal
# boiling point 353.24 K = 80.09 C; an aqueous ion has no boiling point.
row 0 '' $'  BENZENE    C6H6                         78.114          80.09\n  WATER      H2O                          18.015         100.00\n  NA+        -                            22.990              -' \
  --components
# A type that refuses its set-up says so, its views not compared, and
# fails the job with one line whatever the reason: a rate model in the test
# holder without its configuration (with what the model said: what to write
# instead), a concentration model whose seven external references
# (DRVFORCE, ICFG, IRXNCFGMODEL, MW, P, RHO, Z) nothing binds.
row 1 "qzhost: CUSTOMRXNRATE: the set-up was refused (SetUpEquations refused with -3: no reaction parameters for reaction \"\": a rate model computes the reaction IRXN of the configuration IRXNCFG, and neither is given: hold the kinetics in a reactor's rate model (VEXRXNRATE, its IRXNCFG naming a VEXRXNCFG structure), which gives both)" 'views: refused' \
  CUSTOMRXNRATE
row 1 'qzhost: CALCCONC: the set-up was refused (SetUpEquations refused with -3; 7 reference(s) left unbound)' \
  'views: refused' CALCCONC

# --- type jobs: settings and scripts ------------------------------------------------------------
row 0 '' $'     1  Z("WATER")                   real 0.5 kmol/kmol\n     1  T_MAX                        real 9726.85  (the user\'s value stands)\n     4  T.UPPER                      real 500.0 C\nstep: settled in 2 passes' \
  --file "$dir/port.txt" MATERIALPORT
row 2 'qzhost: --file takes the settings of one TYPE (qzhost --help for usage)' '' \
  --file "$dir/port.txt" MATERIALPORT WORKSTREAM
row 2 "qzhost: $dir/instance.txt:1: instance belongs to qzhost solve (the type job makes its one instance, WORKSTREAM)" '' \
  --file "$dir/instance.txt" WORKSTREAM
row 2 "qzhost: $dir/nosuch.txt:1: no parameter, option, set or variable WORKSTREAM.NOSUCH" '' \
  --file "$dir/nosuch.txt" WORKSTREAM
row 2 'qzhost: --script needs a value' '' --script
row 2 'qzhost: --script names a script of a TYPE (qzhost --help for usage)' '' --script Reconcile
row 2 'qzhost: WORKSTREAM has no script Reconcile' '' --script Reconcile WORKSTREAM

# --- --call ----------------------------------------------------------------------------------
row 1 '' $'status -4 (the routine failed), failure flag 3\nPMOLWEIGHT: component list: none, a component without data, or an array whose length differs from the list\'s (flag 3); routine wql YW55IF_gpi0wx\n  RoutineFailed: wql:YW55IF_gpi0wx flag=3 type=0' \
  --call PMOLWEIGHT 0.5,0.5
row 2 'qzhost: input 1 "x": expected finite decimal numbers' '' --call PMOLWEIGHT --components WATER x
row 2 'qzhost: input 1 "0.5,nan": expected finite decimal numbers' '' \
  --call PMOLWEIGHT --components WATER,METHANOL 0.5,nan
row 2 'qzhost: input 1 "inf": expected finite decimal numbers' '' --call PMOLWEIGHT --components WATER inf
row 2 'qzhost: input 1 "0x1p-1": expected finite decimal numbers' '' --call PMOLWEIGHT --components WATER 0x1p-1
row 2 'qzhost: input 1 "1e999": expected finite decimal numbers' '' --call PMOLWEIGHT --components WATER 1e999
row 2 'qzhost: input 1 "\x1b[2J\xff": expected finite decimal numbers' '' \
  --call PMOLWEIGHT --components WATER $'\e[2J\xff'
row 1 '' '   4         -2147483648' --call PKVALUESL 80 1 0.5 -2147483648
row 2 'qzhost: input 4 "-2147483649": expected integers from -2147483648 to 2147483647' '' \
  --call PKVALUESL 80 1 0.5 -2147483649
row 2 'qzhost: input 4 "2147483648": expected integers from -2147483648 to 2147483647' '' \
  --call PKVALUESL 80 1 0.5 2147483648
row 2 'qzhost: PPARAMBIN: more than 4096 values in all arguments' '' \
  --call PPARAMBIN --components WATER --size 1000000x1000000 NAME 1
row 1 '' 'status -4 (the routine failed), failure flag 1' \
  --call PPARAMBIN --components WATER --size 2x2047 NAME 1  # 4096 values in all
row 2 'qzhost: PPARAMBIN: more than 4096 values in all arguments' '' \
  --call PPARAMBIN --components WATER --size 2x2048 NAME 1
row 2 'qzhost: PMOLWEIGHT: more than 4096 values in all arguments' '' --call PMOLWEIGHT "$many"
row 2 'qzhost: --size 1x2x3x4: expected N or NxM... in digits, each 0 to 1000000 (at most 3 sizes)' '' \
  --call PPARAMBIN --size 1x2x3x4 NAME 1
row 2 'qzhost: --size 1e3: expected N or NxM... in digits, each 0 to 1000000 (at most 3 sizes)' '' \
  --call PPARAMBIN --size 1e3 NAME 1
row 2 'qzhost: --size is given once: write one --size N[xM...]' '' \
  --call PPARAMBIN --size 2 --size 3 NAME 1
row 2 'qzhost: --call: --components needs a value' '' --call PMOLWEIGHT 0.5 --components
row 2 'qzhost: --call: --size needs a value' '' --call PMOLWEIGHT 0.5 --size
row 2 'qzhost: PMOLWEIGHT takes 1 input(s), 2 given (qzhost --help for usage)' '' \
  --call PMOLWEIGHT 0.5 0.5
# Several calls: bad arguments in any call nothing (empty stdout); a call
# that fails does not stop the calls after it, and makes the exit 1.
row 2 'qzhost: input 1 "x": expected finite decimal numbers' '' \
  --call PMOLWEIGHT --components WATER 1 --call PMOLWEIGHT --components WATER x
row 2 'qzhost: unknown procedure declaration NOSUCH' '' \
  --call PMOLWEIGHT --components WATER 1 --call NOSUCH 1
row 2 'qzhost: --call needs a value' '' --call PMOLWEIGHT --components WATER 1 --call
row 2 'qzhost: --call: --size needs a value' '' --call PMOLWEIGHT --components WATER 1 --size --call PPHASEFAC 0.3 0.4
row 1 '' $'status -4 (the routine failed), failure flag 3\nstatus 0 (ok), failure flag 0' \
  --call PKVALUESL --size 2 95 1 1 1 --call PMOLWEIGHT --components WATER 1

# --- solve: files ------------------------------------------------------------------------------
row 2 'qzhost: /dev/null holds no statement' '' solve --file /dev/null
row 2 "qzhost: $dir/empty.txt holds no statement" '' solve --file "$dir/empty.txt"
row 2 "qzhost: $dir/comments.txt holds no statement" '' solve --file "$dir/comments.txt"
row 2 'qzhost: cannot read .: Is a directory' '' solve --file .
row 2 "qzhost: cannot read $dir/missing.txt: No such file or directory" '' solve --file "$dir/missing.txt"
row 2 'qzhost: /dev/zero:1: a line longer than 4096 bytes' '' solve --file /dev/zero
row 2 "qzhost: $dir/long.txt:2: a line longer than 4096 bytes" '' solve --file "$dir/long.txt"
row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/longest.txt"
row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/marked.txt"
row 2 "qzhost: $dir/nul.txt:1: a NUL byte in the line" '' solve --file "$dir/nul.txt"
row 2 "qzhost: $dir/raw.txt:1: no model type WORK\\x1b[31mSTREAM\\xff\\\\" '' solve --file "$dir/raw.txt"
row 2 "qzhost: $dir/hex.txt:2: \"0x10\" is no finite decimal number" '' solve --file "$dir/hex.txt"
row 2 "qzhost: $dir/misspelt.txt:2: unknown statement \"conect\" (did you mean connect?)" '' solve --file "$dir/misspelt.txt"
# Line ends LF, CR-LF or CR, and a UTF-8 byte-order mark before the first
# line: the same statements, the same line numbers.
for ends in $'\n' $'\r\n' $'\r'; do
  printf '\xef\xbb\xbfinstance S1 WORKSTREAM%sfix S1.W 1%s' "$ends" "$ends" >"$dir/ends.txt"
  row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/ends.txt"
  printf 'instance S1 WORKSTREAM%s%sconect S1.OUT_WS S2.IN_WS%s' "$ends" "$ends" "$ends" >"$dir/ends.txt"
  row 2 "qzhost: $dir/ends.txt:3: unknown statement \"conect\" (did you mean connect?)" '' solve --file "$dir/ends.txt"
done
# Files past the first 64 KiB the reader takes, where a line too long is
# seen before the file is read whole: a statement refused before it is
# still the refusal (the file ends within the most bytes), and a line that
# a CR splits, in a file whose other lines end at LF, is two lines of 3001
# bytes, not one too long.
pad=$(printf '# padding to past 64 KiB %.0s\n' $(seq 3000))
printf 'conect S1.OUT_WS S2.IN_WS\n#%s\n%s\n' "$long$long" "$pad" >"$dir/first.txt"
row 2 "qzhost: $dir/first.txt:1: unknown statement \"conect\" (did you mean connect?)" '' solve --file "$dir/first.txt"
printf 'instance S1 WORKSTREAM\n#%s\r#%s\nfix S1.W 1\n%s\n' "${long:1096}" "${long:1096}" "$pad" >"$dir/split.txt"
row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/split.txt"
printf 'instance S1 WORKSTREAM\nsolmode 3\n' >"$dir/solmode.txt"
row 2 "qzhost: $dir/solmode.txt:2: solmode takes 1 (steady state) or 2 (dynamic)" '' \
  solve --file "$dir/solmode.txt"

row 2 "qzhost: $dir/open.txt:2: a double quote without its end" '' solve --file "$dir/open.txt"
row 2 "qzhost: $dir/after.txt:2: a word goes on after its closing double quote" '' solve --file "$dir/after.txt"
row 2 "qzhost: $dir/fast.txt:2: \"fast\" is no finite decimal number (S1.SPEED)" '' solve --file "$dir/fast.txt"
row 2 "qzhost: $dir/short.txt:2: listoption takes 3 word(s)" '' solve --file "$dir/short.txt"
row 2 "qzhost: $dir/empty-name.txt:2: an empty name in \"A,,B\"" '' solve --file "$dir/empty-name.txt"
row 2 "qzhost: $dir/no-list.txt:2: no model, port or structure S1.W" '' solve --file "$dir/no-list.txt"
row 2 "qzhost: $dir/no-named-list.txt:2: no named list NC9, and no model, port or structure NC9" '' \
  solve --file "$dir/no-named-list.txt"
row 2 "qzhost: $dir/invalid.txt:2: \"Other\" is not one of the values F.EXPORT.EXPORTAS takes: \"Ignore\", \"MoleFractionPort\", \"UnknownPort\"" '' \
  solve --file "$dir/invalid.txt"
row 1 'qzhost: the problem did not build: no global parameter T_MAX: no instance links it' '' \
  solve --file "$dir/unlinked.txt"

# --- solve: options and statements -------------------------------------------------------------
row 2 'qzhost: solve: unknown argument WORKSTREAM (qzhost solve --help for usage)' '' solve WORKSTREAM
row 2 'qzhost: solve: unknown argument --fix=S1.W=5 (write --fix S1.W=5)' '' solve --fix=S1.W=5
row 2 'qzhost: solve: --fix needs a value' '' solve --instance S1=WORKSTREAM --fix
row 2 'qzhost: --fix S1.W: expected PATH=VALUE' '' solve --instance S1=WORKSTREAM --fix S1.W
row 2 'qzhost: --listoption S1=PHASE: expected LIST=OPTION=V1,V2,...' '' \
  solve --instance S1=WORKSTREAM --listoption S1=PHASE
row 2 'qzhost: --set: "x" is no finite decimal number (S1.SPEED)' '' \
  solve --instance S1=WORKSTREAM --set S1.SPEED=x
row 2 'qzhost: --fix: "lots" is no finite decimal number' '' solve --instance S1=WORKSTREAM --fix S1.W=lots
row 2 'qzhost: --fix: "nan" is no finite decimal number' '' solve --instance S1=WORKSTREAM --fix S1.W=nan
row 2 'qzhost: --value: "-inf" is no finite decimal number' '' solve --instance S1=WORKSTREAM --value S1.W=-inf
row 2 'qzhost: --value: "0x10" is no finite decimal number' '' solve --instance S1=WORKSTREAM --value S1.W=0x10
# A tolerance looser than 1e-3 would take the start for the answer.
qz_pick inf 1e300 1 0.9 0.0011 0 -1 nan
for tolerance in "${picked[@]}"; do
  row 2 "qzhost: --tolerance $tolerance: expected a number above 0 and at most 1e-3" '' solve --tolerance "$tolerance"
done
row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/longest.txt" --tolerance 1e-3
row 2 'qzhost: --max-iterations 1.5: expected a count from 0 to 1000000' '' solve --max-iterations 1.5
row 2 'qzhost: solve: --values takes all (every variable'"'"'s value)' '' solve --values some
row 2 'qzhost: solve: --json reports a solve; --evaluate solves nothing' '  "status": "refused",' solve --json --evaluate
row 2 'qzhost: --instance: no model type NOSUCHTYPE' '' solve --instance S1=NOSUCHTYPE
row 2 'qzhost: --fix: no variable S1.NOSUCH' '' solve --instance S1=WORKSTREAM --fix S1.NOSUCH=1
row 2 'qzhost: --connect: port S1.IN_WS is connected already' '' \
  solve --instance S1=WORKSTREAM --connect S1.OUT_WS=S1.IN_WS --connect S1.IN_WS=S1.OUT_WS
# A connection of a variable and a port names what each is.
row 2 'qzhost: --connect: A.OUTPUT_ is a variable and S.IN_WS a port: connect joins two ports or two variables' '' \
  solve --instance A=TIMEDATA --instance S=WORKSTREAM --connect A.OUTPUT_=S.IN_WS
# A place statement takes a virtual reference and a type derived from the
# one it declares (for an array reference, the element type); anything else
# is refused in one line, nothing placed.
row 2 'qzhost: --place: R.IRXNMODEL is no virtual reference' '' solve --place R.IRXNMODEL=VEXRXNMODEL
row 2 'qzhost: --place: R.T is no virtual reference' '' \
  solve --instance R=VEXRXNRATECUSTOM --place R.T=VEXRXNMODEL
row 2 'qzhost: --place: no container type NOSUCHTYPE' '' \
  solve --instance R=VEXRXNRATECUSTOM --place R.IRXNMODEL=NOSUCHTYPE
row 2 'qzhost: --place: VEXRXNCFGMODEL does not derive from VEXRXNBASEMODEL, the type R.IRXNMODEL declares' '' \
  solve --instance R=VEXRXNRATECUSTOM --place R.IRXNMODEL=VEXRXNCFGMODEL
row 2 'qzhost: --place: VEXRXNMODEL does not derive from VEXRXNBASECFGMODEL, the element type of the array R.IRXNCFGMODEL declares' '' \
  solve --instance R=VEXRXNRATECUSTOM --place R.IRXNCFGMODEL=VEXRXNMODEL
row 2 'qzhost: --place: WORKSTREAM does not derive from VEXRXNBASECFGMODEL, the element type of the array R.IRXNCFGMODEL declares' '' \
  solve --instance R=VEXRXNCONTAINER --place R.IRXNCFGMODEL=WORKSTREAM
row 2 "qzhost: $dir/place.txt:2: place belongs to qzhost solve (the type job makes its one instance, VEXRXNRATECUSTOM)" '' \
  --file "$dir/place.txt" VEXRXNRATECUSTOM
# Both ends of a connection fixed: the headline counts the connection's
# equation that the detail names; freeing the pair takes both its fixes away.
row 1 '' $'degrees of freedom: 9 equations, 7 unknowns: over-specified\nover-specified by 2: free 2 of S1.OUT_WS.W = S2.IN_WS.W (fixed 2 times: counts 2), S1.W (equations S1.QZ_Eqn2, the connection S1.OUT_WS.W = S2.IN_WS.W)' \
  solve --instance S1=WORKSTREAM --instance S2=WORKSTREAM --connect S1.OUT_WS=S2.IN_WS \
  --fix S1.OUT_WS.W=1 --fix S2.IN_WS.W=1
# The advice taken at the end of the file: a free of one end frees that
# one fix, the other's (1 kW) stands, so one free leaves it over-specified
# by 1 and a second, of S1.W, makes it square: S1.W = OUT_WS.W = 1 and
# S2.W = IN_WS.W = 1.
twice='instance S1 WORKSTREAM\ninstance S2 WORKSTREAM\nconnect S1.OUT_WS S2.IN_WS\nfix S1.OUT_WS.W 1\nfix S2.IN_WS.W 1\n'
printf "${twice}free S1.OUT_WS.W\n" >"$dir/fixed-twice.txt"
row 1 '' $'over-specified by 1: free 1 of S1.OUT_WS.W = S2.IN_WS.W, S1.W (equations S1.QZ_Eqn2)\n  S2.IN_WS.W fixed by the user' \
  solve --file "$dir/fixed-twice.txt"
for end in S1.OUT_WS.W S2.IN_WS.W; do
  printf "${twice}free $end\nfree S1.W\n" >"$dir/fixed-twice.txt"
  row 0 '' $'degrees of freedom: 8 equations, 8 unknowns: square\n  S1.W                                     1.0 kW\n  S2.W                                     1.0 kW' \
    solve --file "$dir/fixed-twice.txt"
done

# Connected ports over other components: refused before anything is solved,
# in one line naming both ports and the components each holds alone.
printf 'instance A MATERIALSTREAM\ncomponents A BENZENE,TOLUENE\ninstance B MATERIALSTREAM\ncomponents B BENZENE,WATER\nconnect A.OUT_P B.IN_F\n' >"$dir/other-components.txt"
row 2 'qzhost: the problem did not build: connecting A.OUT_P to B.IN_F: A.OUT_P.Z and B.IN_F.Z are over different members: "TOLUENE" only in A.OUT_P.Z, "WATER" only in B.IN_F.Z (give both ports the same components, in any order)' '' \
  solve --file "$dir/other-components.txt"

# --- sizes: an integer parameter that sizes an index set ------------------------------------
# 2147483647 would build a set of that many elements: refused above the
# host's largest count, 1000000, in the type job and in solve, nothing
# built for it.
qz_pick VEXRXNCFG.NCLS VEXRXNCFG.NCONCTYPE VEXRXNCFG.NRXN LOGICGATE.NINPUTS \
  SIGNALSELECTOR.NSIGNAL VEXPLUGRXNRATE.NPOINTS LHHWRXNPARAM.NADSTERM
for size in "${picked[@]}"; do
  type=${size%%.*}
  printf 'set %s 2147483647\n' "$size" >"$dir/size.txt"
  row 2 "qzhost: $dir/size.txt:1: 2147483647 is above 1000000, the largest count $size takes" '' \
    --file "$dir/size.txt" "$type"
  case $type in
    VEXRXNCFG | LHHWRXNPARAM) make=--structure ;;
    *) make=--instance ;;
  esac
  row 2 "qzhost: --set: 2147483647 is above 1000000, the largest count P.${size#*.} takes" '' \
    solve "$make" "P=$type" --set "P.${size#*.}=2147483647"
done

# A count within that limit still fails when its index set would hold more
# than the 32767 members a set holds: the step fails in one line naming the
# set, the count that sized it and what to write, before anything is built
# or checked (the type job prints its members and assignments first). The
# first row is the limit itself, which builds.
printf 'set VEXRXNCFG.NRXN 32767\n' >"$dir/limit.txt"
row 0 '' 'step: settled in 2 passes' --file "$dir/limit.txt" VEXRXNCFG
while IFS='|' read -r size set members; do
  type=${size%%.*}
  printf 'set %s 32768\n' "$size" >"$dir/size.txt"
  row 2 "qzhost: $type.$set would hold 32768 members, more than the 32767 an index set holds: set $size to at most 32767" \
    "members: $members" --file "$dir/size.txt" "$type"
  case $type in
    VEXRXNCFG | LHHWRXNPARAM) make=--structure ;;
    *) make=--instance ;;
  esac
  row 2 "qzhost: P.$set would hold 32768 members, more than the 32767 an index set holds: set P.${size#*.} to at most 32767" '' \
    solve "$make" "P=$type" --set "P.${size#*.}=32768"
done < <(qz_pick_lines <<EOF_ROWS
VEXRXNCFG.NCLS|QZ_ACTIVECLS_SET1|33
VEXRXNCFG.NCONCTYPE|QZ_ACTIVECONCTYPE_SET1|33
VEXRXNCFG.NRXN|QZ_RXNLIST_SET1|33
LOGICGATE.NINPUTS|QZ_INPUT__SET1|10
SIGNALSELECTOR.NSIGNAL|QZ_INPUT__SET1|7
VEXPLUGRXNRATE.NPOINTS|QZ_T_SET1|24
LHHWRXNPARAM.NADSTERM|ADSTERMSET|14
EOF_ROWS
)
# A parameter the user set outside the bounds the step gives it fails the
# step naming the bound (a gate has at least 1 input, a table at most 32767
# points), in a file and with --set alike (the type job prints its members
# and assignments first).
printf 'set LOGICGATE.NINPUTS 0\n' >"$dir/bound.txt"
row 2 'qzhost: LOGICGATE.NINPUTS is 0, below its lower bound 1: set it to 1 or more' 'members: 10' \
  --file "$dir/bound.txt" LOGICGATE
row 2 'qzhost: G.NINPUTS is -1, below its lower bound 1: set it to 1 or more' '' \
  solve --instance G=LOGICGATE --set G.NINPUTS=-1
# Only a value the user set: the gate's own count of 0, below the bound, is
# the type's to move.
row 0 '' 'members: 10' LOGICGATE
printf 'set TIMEDATA.NPTS 32768\n' >"$dir/bound.txt"
row 2 'qzhost: TIMEDATA.NPTS is 32768, above its upper bound 32767: set it to 32767 or less' 'members: 16' \
  --file "$dir/bound.txt" TIMEDATA
# A polymer's segment the segment routines do not know, refused as read.
printf 'listoption POLYMERSTREAM Segments ETHYLENE-UNIT,STYRENE-UNT\n' >"$dir/segments.txt"
row 2 "qzhost: $dir/segments.txt:1: Segments value STYRENE-UNT: no repeat unit the segment routines know (did you mean STYRENE-UNIT?); write one of ETHYLENE-UNIT, PROPYLENE-UNIT, STYRENE-UNIT" '' \
  --file "$dir/segments.txt" POLYMERSTREAM
# A list option no model reads, in a file and as an option alike: the line
# names what to write. An option's name is taken in any case; a grid point
# of a size distribution counts from 1.
options='CACLASS0, CATA-ATT, Catalyst, CAUSR1, CAUSR2, CAUSR3, CAUSR4, CAUSR5, CAUSRA, CAUSRB, CAUSRC, CAUSRD, CAUSRE, CHEMISTRY, GENANAL, POLY-ATT, Polymer, PROXANAL, Segments, SITES, SUBSTREAM-NAMES, SULFANAL, TRUE-COMP, ULTANAL, SUBSTREAM_PSDNAME, PSD_INTERVALS or PSD_SIZEOFINTERVAL_N (N from 1)'
printf 'instance S POLYMERSTREAM\nlistoption S NOSUCHOPTION A,B\n' >"$dir/option.txt"
while IFS='|' read -r option why; do
  row 2 "qzhost: --listoption: no list option $option$why: the models read no other; write one of $options" '' \
    solve --instance S=POLYMERSTREAM --listoption "S=$option=X"
done <<'EOF_ROWS'
NOSUCHOPTION|
Segment| (did you mean Segments?)
PSD|
PHASE|
_PSDNAME|
PSD1_SIZEOFINTERVAL_0|
PSD1_SIZEOFINTERVAL_|
EOF_ROWS
row 2 "qzhost: $dir/option.txt:2: no list option NOSUCHOPTION: the models read no other; write one of $options" '' \
  solve --file "$dir/option.txt"
row 0 '' 'degrees of freedom: 4 equations, 4 unknowns: square' solve --instance S1=WORKSTREAM \
  --listoption S1=segments=ETHYLENE-UNIT
# A global count: the set is named, and the global its owner links.
printf 'global DISTRIBUTION On\nset POLYMERSTREAM.POLYMER_IN_STREAM Yes\nglobal NPTSMWD 32768\n' >"$dir/mwd.txt"
row 2 'qzhost: POLYMERSTREAM.QZ_RARRAY_SET1 would hold 32768 members, more than the 32767 an index set holds: give the global NPTSMWD at most 32767' \
  'members: 314' --file "$dir/mwd.txt" POLYMERSTREAM

# --- components: checked against the routines' table before anything is built ------------
known='WATER, NITROGEN, METHANE, ETHANE, PROPANE, N-BUTANE, N-PENTANE, N-HEXANE, N-HEPTANE, BENZENE, TOLUENE, METHANOL, ETHANOL, ACETONE, H+, OH-, NA+, CL-, NACL(S), CO2(AQ), HCO3-, CO3--'
sixty_five=$(printf 'WATER%.0s,' $(seq 64))WATER
while IFS='|' read -r list why; do
  row 2 "qzhost: --components: $why" '' solve --instance S=MATERIALSTREAM --components "S=$list"
done <<EOF_ROWS
BENZENE,XYLENE|unknown component XYLENE; known: $known (qzhost --components)
BENZENE,TOLEUNE|unknown component TOLEUNE (did you mean TOLUENE?); known: $known (qzhost --components)
BENZENE,TOLUENE,benzene|component benzene twice in the list (as BENZENE and benzene)
C6H6,BENZENE|component BENZENE twice in the list (as C6H6 and BENZENE)
$sixty_five|65 components; a list holds at most 64
BENZENE,A"B|component A"B: a name holds no double quote
EOF_ROWS
row 2 'qzhost: --call PMOLWEIGHT --components: unknown component XYLENE; known: '"$known"' (qzhost --components)' '' \
  --call PMOLWEIGHT --components XYLENE 1
row 2 'qzhost: PMOLWEIGHT: input 1 holds 1 value(s); the 2 components of --components need 2, one each' '' \
  --call PMOLWEIGHT --components WATER,METHANOL 0.5
# A named list may hold names the routines do not know: its repeats are
# found without regard to case all the same.
printf 'list NC1 COAL,ASH,coal\ninstance S1 WORKSTREAM\n' >"$dir/named-repeat.txt"
row 2 "qzhost: $dir/named-repeat.txt:1: component coal twice in the list (as COAL and coal)" '' \
  solve --file "$dir/named-repeat.txt"
printf 'list NC1 COAL,ASH\ninstance S1 WORKSTREAM\nfix S1.W 1\n' >"$dir/named-list.txt"
row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/named-list.txt"
printf 'instance S\033[31m WORKSTREAM\n' >"$dir/escape-name.txt"
row 2 "qzhost: $dir/escape-name.txt:1: the name S\\x1b[31m holds printable characters only (no blank or control byte)" '' \
  solve --file "$dir/escape-name.txt"
# Closest names for unknown types and members.
row 2 'qzhost: unknown type MATERIALSTREEM (did you mean MATERIALSTREAM?)' '' MATERIALSTREEM
row 2 'qzhost: --instance: no model type WORKSTRAEM (did you mean WORKSTREAM?)' '' solve --instance S1=WORKSTRAEM
row 2 'qzhost: --fix: no variable S1.WW (did you mean S1.W?)' '' solve --instance S1=WORKSTREAM --fix S1.WW=1
# A routine library that cannot be loaded: the loader's reason with the routine.
feed2=$(dirname "$0")/../streams/two_phase_feed.solve
got=$(QZ_ROUTINE_PATH=/nonexistent qz_exec solve --file "$feed2" 2>&1)
rows=$((rows + 1))
grep -qxF "not converged: at the starting point: a procedure call failed: routine library 'wql' not found in /nonexistent; routine wql YW55IF_gpizw0" <<<"$got" ||
  { echo "FAIL: no load reason with the routine"; echo "$got" | grep -v '^  '; fail=1; }

# --- no refusal dropped ---------------------------------------------------------------------
# A global that a binding makes takes the user's value only then; a value
# it refuses fails the run naming the statement, however many steps follow
# (the feed's fixed FCR elements wait for a later one), nothing solved.
feed=$(dirname "$0")/../streams/vapour_feed.solve
why='"abc" is no finite decimal number (global T_MIN)'
{ cat "$feed"; echo 'global T_MIN abc'; } >"$dir/global.txt"
row 2 "qzhost: $dir/global.txt:$(wc -l <"$dir/global.txt"): $why" '' solve --file "$dir/global.txt"
row 2 "qzhost: --global: $why" '' solve --file "$feed" --global T_MIN=abc

# A global's value outside the values it takes.
row 2 "qzhost: --global: \"Bogus\" is not one of the values global GLOBALFLASHBASIS takes: \"Equation\", \"Procedure\", \"ProcedurePH\", \"ProcedurePV\", \"ProcedureTV\", \"SmoothEquation\"" '' \
  solve --file "$feed" --global GLOBALFLASHBASIS=Bogus
# A fixed value is checked against its variable's bounds when it is set:
# the temperature's lower bound is -253.15 C, a component flow's 0.
row 2 'qzhost: --fix: -300 is below S.T'"'"'s lower bound -253.15' '' solve --file "$feed2" --fix S.T=-300
# Bounds that cross (a lower bound raised above the upper one) hold no
# value: the fix is refused naming both bounds (T's upper bound is 10000 K,
# 9726.85 C).
row 2 'qzhost: --fix: S.T'"'"'s bounds cross (lower 1e+308 above upper 9726.85): no value lies within them; give it a lower bound at most its upper one' '' \
  solve --instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE --global T_MIN=1e308 --fix S.T=95
row 2 'qzhost: --fix: -5 is below S1.SPEED'"'"'s lower bound 0.0' '' solve --instance S1=WORKSTREAM --fix S1.SPEED=-5
row 2 'qzhost: --fix: -5 is below S.FCR("BENZENE")'"'"'s lower bound 0.0' '' \
  solve --file "$feed2" --fix 'S.FCR("BENZENE")=-5'
# A sensor property the sensor does not compute, named with the ones it does.
sensor=$(dirname "$0")/../sensors/sensor_stream.solve
row 2 'qzhost: --set: S.SSENSOR(1).PROPERTYLIST names no property S.SSENSOR(1) computes: "Vapour Pressure" (did you mean Vapor Pressure?); valid: "ASTM D1160 Temperature", "ASTM D86 Temperature", "Cetane Number", "Critical Pressure", "Critical Temperature", "Cumulative flows", "Dew Temperature", "Dynamic Viscosity", "Entropy", "Heat Capacity", "Low Heating Values", "pH", "Reid Vapor Pressure", "Specific Gravity (60/60 F)", "Thermal Conductivity", "True Composition", "Vapor Pressure", "Watson UOP K-factor"' '' \
  solve --file "$sensor" --set 'S.SSENSOR(1).PROPERTYLIST=Entropy,Vapour Pressure'
printf 'components STRMSENSOR BENZENE,TOLUENE\nset STRMSENSOR.FLASH.PROPERTYLIST "Entropy,pH,Bogus"\n' >"$dir/sensor.txt"
row 2 "qzhost: $dir/sensor.txt:2: STRMSENSOR.FLASH.PROPERTYLIST names no property STRMSENSOR.FLASH computes: \"Bogus\"; valid: \"ASTM D1160 Temperature\", \"ASTM D86 Temperature\", \"Cetane Number\", \"Critical Pressure\", \"Critical Temperature\", \"Cumulative flows\", \"Dew Temperature\", \"Dynamic Viscosity\", \"Entropy\", \"Heat Capacity\", \"Low Heating Values\", \"pH\", \"Reid Vapor Pressure\", \"Specific Gravity (60/60 F)\", \"Thermal Conductivity\", \"True Composition\", \"Vapor Pressure\", \"Watson UOP K-factor\"" \
  'held: STRMSENSOR.FLASH in the test holder' --file "$dir/sensor.txt" STRMSENSOR
# Fixed fractions that do not sum to 1: a warning before the solve (the
# equations do not normalise them; this flash solves with X and Y summing
# to 1.4 each).
flash=$(dirname "$0")/../properties/flash2_hand_check.solve
row 0 'qzhost: warning: the fixed fractions F.Z sum to 1.4, not 1' '  "status": "converged",' \
  solve --file "$flash" --json --fix 'F.Z("BENZENE")=0.7' --fix 'F.Z("TOLUENE")=0.7'

# --- files end: past 268435456 bytes, however many statements they hold ---------------------
# Files of 256 MiB are the optimised build's to read: the sanitizers add
# nothing to what the rows of long lines above show of the reader.
if ! qz_sampled; then
  most=268435456
  # Many statements are no fault (a file of 10^5 feeds holds 800001).
  { echo 'instance S1 WORKSTREAM'; yes 'fix S1.W 1' | head -n 199999; } >"$dir/most.txt"
  row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/most.txt"
  # Endless input stops at the byte past the limit, statements or none, and
  # is refused at the line that byte falls in.
  statement='fix S.T 1'
  row 2 "qzhost: /dev/stdin:$((most / (${#statement} + 1) + 1)): more than $most bytes in the file" '' \
    solve --file /dev/stdin < <(yes "$statement")
  comment='# a comment and no statement'
  row 2 "qzhost: /dev/stdin:$((most / (${#comment} + 1) + 1)): more than $most bytes in the file" '' \
    solve --file /dev/stdin < <(yes "$comment")
  # The limit comes first: a file past it is refused there, whatever its
  # lines before it hold.
  row 2 "qzhost: /dev/stdin:$(((most - 7) / 6 + 2)): more than $most bytes in the file" '' \
    solve --file /dev/stdin < <(printf 'nosuch\r'; yes 'fix S')
  # At the limit itself: a file of 268435456 bytes is read whole, and one
  # whose last CR-LF ends at byte 268435457 is past it at that line. Two
  # statements of 36 bytes, 262143 comment lines of 1024 bytes, and a last
  # comment line of 988 bytes (989 in the longer file) make line 262146 the
  # last.
  {
    printf 'instance S1 WORKSTREAM\r\nfix S1.W 1\r\n'
    awk -v rest=$((most - 36)) 'BEGIN {
      line = sprintf("%1021s", ""); gsub(/ /, "x", line)
      for (; rest >= 1024; rest -= 1024) printf "#%s\r\n", line
      printf "#%s\r\n", substr(line, 1, rest - 3) }'
  } >"$dir/crlf.txt"
  [ "$(stat -c %s "$dir/crlf.txt")" -eq $most ] || {
    echo "FAIL: the limit's file is not $most bytes"
    fail=1
  }
  row 0 '' 'converged in 0 iterations: largest scaled residual 0' solve --file "$dir/crlf.txt"
  # The longer file: the same with one more x in its last line.
  truncate -s $((most - 2)) "$dir/crlf.txt" && printf 'x\r\n' >>"$dir/crlf.txt"
  row 2 "qzhost: $dir/crlf.txt:262146: more than $most bytes in the file" '' \
    solve --file "$dir/crlf.txt"
  rm -f "$dir/crlf.txt"
fi

[ $fail -eq 0 ] && echo "qzhost refusals: $rows rows ok"
exit $fail
