#!/bin/sh
# Writes a problem file for `qzhost solve --file` to standard output:
#   gen_flowsheet.sh feeds N   N independent benzene/toluene feeds in the
#                              two-phase region (each a material stream with
#                              its vapour-liquid flash): 100 kmol/hr of
#                              z = 0.5, 0.5 at 95 C and 1 bar
#   gen_flowsheet.sh chain N   a feed block and a chain of N material streams,
#                              each stream's outlet connected to the next
#                              one's inlet: 100 kmol/hr of z = 0.6, 0.4 at
#                              100 C and 1 bar
# N is a whole number from 1 to 1000000.
set -eu

usage() {
  echo "usage: gen_flowsheet.sh feeds|chain N" >&2
  exit 2
}

[ $# -eq 2 ] || usage
kind=$1
n=$2
case $n in
  '' | *[!0-9]*) usage ;;
esac
[ "${#n}" -le 7 ] && [ "$n" -ge 1 ] && [ "$n" -le 1000000 ] || usage

case $kind in
  feeds)
    echo "# qzhost solve --file: $n two-phase benzene/toluene feeds"
    awk -v n="$n" 'BEGIN {
      for (i = 1; i <= n; ++i) {
        s = "S" i
        print "instance " s " MATERIALSTREAM"
        print "components " s " BENZENE,TOLUENE"
        print "set " s ".VALIDPHASES Vapor-Liquid"
        print "fix " s ".FR 100"
        print "fix " s ".FCR(\"BENZENE\") 50"
        print "fix " s ".FCR(\"TOLUENE\") 50"
        print "fix " s ".T 95"
        print "fix " s ".P 1"
      }
    }'
    ;;
  chain)
    echo "# qzhost solve --file: a feed block and a chain of $n connected material streams"
    awk -v n="$n" 'BEGIN {
      print "instance FEED CORVANEFEED"
      print "components FEED BENZENE,TOLUENE"
      for (i = 1; i <= n; ++i) {
        print "instance S" i " MATERIALSTREAM"
        print "components S" i " BENZENE,TOLUENE"
      }
      print "connect FEED.FEED S1.IN_F"
      for (i = 1; i < n; ++i) print "connect S" i ".OUT_P S" (i + 1) ".IN_F"
      # The feed block'"'"'s SI side: 100 kmol/hr, 373.15 K, 1 bar, 0.05 GJ/kmol
      # and the ideal-gas molar volume R T / P.
      print "fix FEED.EXPORT.F 0.027777777777777776"
      print "fix FEED.EXPORT.T 373.15"
      print "fix FEED.EXPORT.P 100000"
      print "fix FEED.EXPORT.H 5e7"
      print "fix FEED.EXPORT.V 31.025417"
      print "fix FEED.EXPORT.Z(\"BENZENE\") 0.6"
      print "fix FEED.EXPORT.Z(\"TOLUENE\") 0.4"
    }'
    ;;
  *) usage ;;
esac
