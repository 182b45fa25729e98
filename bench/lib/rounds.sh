# Rounds of both sides of a benchmark and its BENCH line; every bench script sources this file.
#
#   source "$(dirname "$0")/lib/rounds.sh"
#   prepare()   { ...; }   # optional: runs before every timed run, untimed; $1 is ours or peer
#   run_ours()  { ...; }   # the timed work of each side
#   run_peer()  { ...; }
#   check_ours() { ...; }  # optional: after every run of ours; failing it ends the bench
#   bench_rounds copy-tree 1.25        # name, target [, least rounds]
#
# A run function may set `took` to the seconds it measured itself (a program that times its own
# work, a probe that waits for a window); otherwise the clock around the call counts. The side
# that goes first alternates, so neither always runs warm or after the other's write-back. At
# least five rounds run, nine when a median is under a second, where one disturbance weighs
# more. Each round's times go to stderr.
#
# The figure is the ratio of each side's first quartile, the run a quarter of the way up from the
# fastest (the second of five, the third of nine): on a shared virtual machine the same run takes
# one of two times some 40 % apart, in spells of seconds, and now and then three times as long, so
# medians of nine rounds still moved a figure by a quarter between two runs of bench/run-all; the
# fastest run alone moved with one lucky round. The medians are reported beside it.

export LC_NUMERIC=C # seconds with a decimal point, for bc and printf
elapsed() { echo "$2 - $1" | bc -l; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
first_quartile() { printf '%s\n' "$@" | sort -g | sed -n "$(($# / 4 + 1))p"; }
ratio() { echo "$1 / $2" | bc -l; }

# report NAME TARGET "OURS TIMES" "PEER TIMES": the BENCH line of one figure.
report() {
  local name=$1 target=$2 ours peer ours_quartile peer_quartile ours_median peer_median
  read -ra ours <<< "$3"
  read -ra peer <<< "$4"
  ours_quartile=$(first_quartile "${ours[@]}")
  peer_quartile=$(first_quartile "${peer[@]}")
  ours_median=$(median "${ours[@]}")
  peer_median=$(median "${peer[@]}")
  printf 'BENCH %s ours=%.3f peer=%.3f ratio=%.3f target=%s median-ours=%.3f median-peer=%.3f median-ratio=%.3f\n' \
    "$name" "$ours_quartile" "$peer_quartile" "$(ratio "$ours_quartile" "$peer_quartile")" \
    "$target" "$ours_median" "$peer_median" "$(ratio "$ours_median" "$peer_median")"
}

defined() { declare -F "$1" >/dev/null; }

# One timed run of side $1; its seconds are appended to times_$1.
timed_run() {
  local t0 t1
  if defined prepare; then prepare "$1"; fi
  took=""
  t0=$EPOCHREALTIME; "run_$1"; t1=$EPOCHREALTIME  # no process started around the timed call
  [ -n "$took" ] || took=$(elapsed "$t0" "$t1")
  if defined "check_$1" && ! "check_$1"; then
    echo "$1: the run's result is wrong" >&2
    exit 1
  fi
  eval "times_$1+=(\"\$took\")"
}

bench_rounds() { # name target [least rounds]
  local name=$1 target=$2 rounds=${3:-5} round=0
  times_ours=(); times_peer=()
  while ((round < rounds)); do
    if ((round % 2 == 0)); then timed_run ours; timed_run peer; else timed_run peer; timed_run ours; fi
    ((++round))
    if ((round == rounds && rounds < 9)) && { under_a_second "${times_ours[@]}" || under_a_second "${times_peer[@]}"; }; then
      rounds=9
    fi
  done
  echo "$name ours: ${times_ours[*]}  peer: ${times_peer[*]}" >&2
  report "$name" "$target" "${times_ours[*]}" "${times_peer[*]}"
}

under_a_second() { (($(echo "$(median "$@") < 1" | bc -l))); }
