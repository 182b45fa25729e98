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
# The figure is the median of the rounds' ratios, ours over peer within each round: the two runs of
# a round follow each other, so a slow spell of the machine (on a shared virtual machine the same
# run takes one of two times some 40 % apart, in spells of seconds) mostly falls on both, and the
# median leaves out the rounds it split. Each side's median and the ratio of the medians are
# reported beside it.

export LC_NUMERIC=C # seconds with a decimal point, for bc and printf
elapsed() { echo "$2 - $1" | bc -l; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
ratio() { echo "$1 / $2" | bc -l; }

# report NAME TARGET "OURS TIMES" "PEER TIMES": the BENCH line of one figure; times in round order.
report() {
  local name=$1 target=$2 ours peer ratios=() i ours_median peer_median
  read -ra ours <<< "$3"
  read -ra peer <<< "$4"
  for i in "${!ours[@]}"; do ratios+=("$(ratio "${ours[i]}" "${peer[i]}")"); done
  ours_median=$(median "${ours[@]}")
  peer_median=$(median "${peer[@]}")
  printf 'BENCH %s ours=%.3f peer=%.3f ratio=%.3f target=%s ratio-of-medians=%.3f\n' \
    "$name" "$ours_median" "$peer_median" "$(median "${ratios[@]}")" "$target" "$(ratio "$ours_median" "$peer_median")"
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
