# The harness that measures Duopane beside the file managers users would pick instead, each
# started under one private X server in a home of its own and timed by bench/peers/ready.py.
# A figure script sources this file, defines how each program is set up and driven, and calls
# peer_rounds. Sides: ours (Duopane), doublecmd (Double Commander, Qt), krusader.
#
#   start_args_<side> LEFT RIGHT   the command that starts side with its panels on LEFT and RIGHT
#   figure_start <side>            optional: untimed, before each run (fresh data, a started program)
#   figure_run <side>              the timed run; sets took (and rss)
#   figure_check <side>            optional: the run's result is right
#   peer_rounds NAME TARGET [ROUNDS]
# Krusader ends at once without a session bus: with none given, the figures run inside one of
# their own (the running script again, under dbus-run-session).
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../lib/rounds.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/slowfs.sh"
peers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$peers_dir/../.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
sides=(ours doublecmd krusader)
scratch="$(mktemp -d /tmp/duopane-peers-XXXXXX)"
results="${DUOPANE_BENCH_RESULTS:-$build/bench-results}/peers"
mkdir -p "$results"
"$peers_dir/install"

ready() { /usr/bin/python3 "$peers_dir/ready.py" "$@"; }

# One X server for the whole script; no window manager, as the detector expects.
exec {xfd}<> <(:)
Xvfb -displayfd "$xfd" -screen 0 1280x1024x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <&"$xfd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
running=""
stop_program() {
  [ -n "$running" ] || return 0
  kill -TERM "$running" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$running" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$running" 2>/dev/null || true
  running=""
}
cleanup() {
  stop_program
  slowfs_unmount_all
  kill "$xvfb_pid" 2>/dev/null || true
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Private homes, made once; each program's first-run questions are answered there once.
side_env() { # side: the environment of that side's program
  local home="$scratch/home-$1"
  echo "HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share" \
       "XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run DUOPANE_HIVE_DIR=$home/hive" \
       "DUOPANE_NO_WEB_ENGINE=1"
}
krusader_packers() { # those of its packers this machine has, as its first run would list them
  local packer found=()
  for packer in tar gzip bzip2 lzma xz lha zip unzip arj unarj unace rar unrar rpm dpkg 7z; do
    command -v "$packer" > /dev/null && found+=("$packer")
  done
  (IFS=,; echo "${found[*]}")
}
prepare_homes() {
  local side home
  for side in "${sides[@]}"; do
    home="$scratch/home-$side"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/hive"
    chmod 700 "$home/run"
  done
  # Krusader greets a first run with a welcome and a search for tools; it remembers that here.
  # The packers that search finds are what lets it browse archives: without them, Enter on a
  # .tar.gz asks for a program to open it with.
  printf 'First Time=false\n\n[Archives]\nSupported Packers=%s\n' "$(krusader_packers)" \
    > "$scratch/home-krusader/.config/krusaderrc"
}
prepare_homes

# Duopane keeps its panels' folders in its settings hive; seeded before each start.
seed_duopane() { # left right
  cat > "$scratch/home-ours/hive/user.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7]
"Version"="Version $(duopane_version)"

[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7\\Config]

[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7\\Windows]

[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7\\Panels]
"FolderL"="$1/"
"StyleL"=dword:00000003
"FolderR"="$2/"
"StyleR"=dword:00000003
EOF
}
duopane_version() { sed -n 's/^project(Duopane VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt"; }

start_args_ours() { seed_duopane "$1" "$2"; echo "$build/bin/duopane"; }
start_args_doublecmd() { echo "doublecmd --no-splash $1 $2"; }
start_args_krusader() { echo "krusader --left $1 --right $2"; }

# Starts side's program on LEFT and RIGHT, waits until ready; `ready_line` holds what it printed.
# Further ready.py options (--until, --shot) may follow.
start_side() { # side left right [options]
  local side=$1 left=$2 right=$3
  shift 3
  stop_program
  local output="$scratch/output-$side.log"
  : > "$output"
  # shellcheck disable=SC2046
  local also="helpers_$side[@]"
  if ! ready_line=$(env $(side_env "$side") /usr/bin/python3 "$peers_dir/ready.py" start --log "$output" "${!also}" "$@" \
                      -- $("start_args_$side" "$left" "$right")); then
    echo "$side's output, last lines:" >&2
    tail -n 30 "$output" >&2
    return 1
  fi
  running=$(field pid)
}
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<< "$ready_line"; }

# Processes that work for a program without being started by it: Krusader reads archives (and
# copies) in KIO workers, which a launcher starts.
helpers_ours=()
helpers_doublecmd=()
helpers_krusader=(--also kioslave5,kioworker,kio_file)

# The keys each program takes for one job, as ready.py steps.
keys_open_ours=(click:0.25,0.6 key:End key:Return)
keys_open_doublecmd=(click:0.25,0.6 key:End key:Return)
keys_open_krusader=(click:0.25,0.6 key:End key:Return)
keys_copy_all_ours=(click:0.25,0.6 key:ctrl+a sleep:500 clock key:F6 wait-window key:Return)
keys_copy_all_doublecmd=(click:0.25,0.6 key:ctrl+a sleep:500 clock key:F5 wait-window key:Return)
keys_copy_all_krusader=(click:0.25,0.6 key:ctrl+a sleep:500 clock key:F5 wait-window key:Return)

drive_side() { # side keys-name [options]: sends the keys to the running program and waits for ready
  local side=$1 keys="keys_$2_$1[@]"
  shift 2
  local also="helpers_$side[@]"
  ready_line=$(ready drive --pid "$running" "${!also}" "$@" "${!keys}")
}

# Rounds of all three sides, the order turning each round, and the BENCH line against the peer
# with the lower median: ratio = the median of the rounds' ours/peer ratios.
peer_rounds() { # name target [rounds]
  local name=$1 target=$2 rounds=${PEER_ROUNDS:-${3:-5}} round side order i best="" best_median="" m
  declare -gA times=() rss=()
  for ((round = 0; round < rounds; round++)); do
    order=()
    for i in 0 1 2; do order+=("${sides[(i + round) % 3]}"); done
    for side in "${order[@]}"; do
      if declare -F figure_start > /dev/null; then figure_start "$side"; fi
      figure_run "$side" "$( ((round == rounds - 1)) && echo "$results/$name-$side.png")"
      if declare -F figure_check > /dev/null && ! figure_check "$side"; then
        echo "$name: $side's result is wrong" >&2
        exit 1
      fi
      times[$side]+="$took "
      rss[$side]+="$(field rss) "
      stop_program
    done
  done
  for side in doublecmd krusader; do
    # shellcheck disable=SC2086
    m=$(median ${times[$side]})
    if [ -z "$best" ] || (($(echo "$m < $best_median" | bc -l))); then best=$side best_median=$m; fi
  done
  echo "$name ours: ${times[ours]} doublecmd: ${times[doublecmd]} krusader: ${times[krusader]}" >&2
  # shellcheck disable=SC2086
  echo "$name rss KiB ours: $(median ${rss[ours]}) doublecmd: $(median ${rss[doublecmd]}) krusader: $(median ${rss[krusader]})" >&2
  printf '%s best-peer=%s\n' "$(report "$name" "$target" "${times[ours]}" "${times[$best]}")" "$best"
}
