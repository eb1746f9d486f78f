# Sourced by the generated test script inside the guest: queues each 32-bit
# test program, then runs the queue in lanes side by side, each lane on a
# display and a Wine prefix of its own. Every program's output is kept in
# the log folder, which the host shows (the serial console is slow); the
# console says when each program ends, and the run ends with the count of
# passed and failed programs.
#   queue_test NAME WORKDIR [VAR=VALUE...] -- PROGRAM [ARGS...]
#   run_queue
. /usr/lib/tessarin-guest/wine-env.sh
# The host's runner tells a guest that died before this line from a failed run.
echo "tessarin-guest: tests begin"
log_dir=${TESSARIN_I386_LOGS:?}
mkdir -p "$log_dir"
# The emulated machine runs Wine several times slower than the host: the
# end-to-end driver's waits are stretched by this factor (its checks are not).
export TESSARIN_E2E_WAIT_SCALE=${TESSARIN_E2E_WAIT_SCALE:-4}
# The emulated machine has two processors, and one program at a time keeps
# them about two thirds busy.
TESSARIN_I386_LANES=${TESSARIN_I386_LANES:-2}
queue=/tmp/tests/queue
claimed=/tmp/tests/claimed
results=/tmp/tests/results
rm -rf /tmp/tests
mkdir -p "$queue" "$claimed" "$results"
queued=0

# One file per program, a word per line, named in queue order.
queue_test() {
  queued=$((queued + 1))
  printf '%s\n' "$@" >"$queue/$(printf %04d $queued)"
}

run_test() {
  name=$1 workdir=$2
  shift 2
  start=$(date +%s)
  (while [ "$1" != -- ]; do export "$1"; shift; done
   shift
   cd "$workdir" &&
     exec timeout "${TESSARIN_I386_TEST_TIMEOUT:-1200}" "$WINELOADER" "$@"
  ) >"$log_dir/$name.log" 2>&1
  rc=$?
  took=$(( $(date +%s) - start ))
  if [ $rc -eq 0 ]; then
    echo passed >"$results/$name"; echo "== i386: $name passed in ${took} s (lane $_lane)"
  else
    echo failed >"$results/$name"; echo "== i386: $name FAILED (exit $rc) in ${took} s (lane $_lane)"
  fi
}

# A further lane's prefix is the made one's files linked, not copied (a
# copy takes minutes in the emulated machine): Wine adds files beside them
# and does not write into them, save the registry files, which the lane's
# own server saves, so those are real copies.
_lane_prefix() {
  cp -al /root/wineprefix "$1" || return 1
  for reg in "$1"/*.reg; do
    rm "$reg" && cp "/root/wineprefix/${reg##*/}" "$reg" || return 1
  done
}

# A lane takes the next program no lane has claimed until none is left.
_run_lane() {
  wine_lane "$1"
  [ -d "$WINEPREFIX" ] || _lane_prefix "$WINEPREFIX"
  wine_display_start || { echo "lane $1: no display" >"$results/lane-$1"; return 1; }
  # The lane's server and Wine's own processes stay up between programs
  # instead of ending after each and starting again for the next.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
  for job in "$queue"/*; do
    mkdir "$claimed/${job##*/}" 2>/dev/null || continue
    set --
    while IFS= read -r word; do set -- "$@" "$word"; done <"$job"
    run_test "$@"
  done
  wine_display_stop
}

run_queue() {
  started=$(date +%s)
  lane=1
  while [ $lane -le "$TESSARIN_I386_LANES" ]; do
    _run_lane $lane &
    lane=$((lane + 1))
  done
  wait
  passed=$(grep -l '^passed$' "$results"/* 2>/dev/null | wc -l)
  failed=$(grep -L '^passed$' "$results"/* 2>/dev/null | wc -l)
  failed_names=$(grep -L '^passed$' "$results"/* 2>/dev/null | sed 's|.*/||' | tr '\n' ' ')
  # A program no lane ran (a lane that could not start its display) failed.
  missing=$((queued - passed - failed))
  [ $missing -le 0 ] || { failed=$((failed + missing)); failed_names="$failed_names($missing not run)"; }
  [ -z "$failed_names" ] || echo "i386 failed: $failed_names"
  echo "i386: $passed passed, $failed failed in $(( $(date +%s) - started )) s on $TESSARIN_I386_LANES lanes"
  [ $failed -eq 0 ]
}
