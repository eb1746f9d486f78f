# Sourced by a lane's script inside its guest: takes test programs from the
# run's queue in the shared folder until none is left. Each guest is one
# lane, with its own display and Wine prefix; the lanes claim programs with
# a mkdir each, which the host's file system makes atomic. Every program's
# output is kept in the log folder and its result in the results folder,
# which the host reads after the run (the serial console is slow); the
# console only says when each program ends.
#   run_lane N
. /usr/lib/tessarin-guest/wine-env.sh
# The host's runner tells a guest that died before this line from a failed run.
echo "tessarin-guest: tests begin"
run_dir=${TESSARIN_I386_RUN:?}
# The emulated machine runs Wine several times slower than the host: the
# end-to-end driver's waits are stretched by this factor (its checks are not).
export TESSARIN_E2E_WAIT_SCALE=${TESSARIN_E2E_WAIT_SCALE:-4}

run_test() {
  name=$1 workdir=$2
  shift 2
  start=$(date +%s)
  (while [ "$1" != -- ]; do export "$1"; shift; done
   shift
   cd "$workdir" &&
     exec timeout "${TESSARIN_I386_TEST_TIMEOUT:-1200}" "$WINELOADER" "$@"
  ) >"$run_dir/logs/$name.log" 2>&1
  rc=$?
  took=$(( $(date +%s) - start ))
  if [ $rc -eq 0 ]; then
    echo passed >"$run_dir/results/$name"
    echo "== i386: $name passed in ${took} s (lane $lane)"
  else
    echo "failed (exit $rc)" >"$run_dir/results/$name"
    echo "== i386: $name FAILED (exit $rc) in ${took} s (lane $lane)"
  fi
}

run_lane() {
  lane=$1
  wine_display_start || return 1
  wine_keep_server
  for job in "$run_dir"/queue/*; do
    mkdir "$run_dir/claimed/${job##*/}" 2>/dev/null || continue
    set --
    while IFS= read -r word; do set -- "$@" "$word"; done <"$job"
    run_test "$@"
  done
  wine_display_stop
}
