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
# least three rounds run, nine when a median is under a second, where one disturbance weighs
# more (five still let two runs of a tenth of a second move a figure by a fifth); the medians are
# the figures. Each round's times go to stderr.

export LC_NUMERIC=C # seconds with a decimal point, for bc and printf
elapsed() { echo "$2 - $1" | bc -l; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

report() { # name ours peer target
  printf 'BENCH %s ours=%.3f peer=%.3f ratio=%.3f target=%s\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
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
  local name=$1 target=$2 rounds=${3:-3} round=0
  times_ours=(); times_peer=()
  while ((round < rounds)); do
    if ((round % 2 == 0)); then timed_run ours; timed_run peer; else timed_run peer; timed_run ours; fi
    ((++round))
    if ((round == rounds && rounds < 9)) && { under_a_second "${times_ours[@]}" || under_a_second "${times_peer[@]}"; }; then
      rounds=9
    fi
  done
  echo "$name ours: ${times_ours[*]}  peer: ${times_peer[*]}" >&2
  report "$name" "$(median "${times_ours[@]}")" "$(median "${times_peer[@]}")" "$target"
}

under_a_second() { (($(echo "$(median "$@") < 1" | bc -l))); }
