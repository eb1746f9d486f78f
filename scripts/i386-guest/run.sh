#!/usr/bin/env bash
# Runs the shipped 32-bit build's tests under 32-bit Wine in emulated i386
# machines (this host runs 64-bit user code only): one guest per lane, each
# with one processor, its own display and Wine prefix, taking programs from
# one queue in the shared folder. The guests see the repository at its own
# path; each disk is a throwaway copy of the cached image. Exits non-zero
# when a test fails, a program has no result, or a guest's kernel dies.
#   run.sh [build_dir]        (build/win32 by default)
# TESSARIN_I386_TESTS_LIST names another list of tests than tests.list;
# TESSARIN_I386_LANES how many guests run side by side (2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$repo/build/win32}" && pwd)
lanes=${TESSARIN_I386_LANES:-2}
source "$here/lib.sh"
case "$build" in "$repo"/*) ;; *) echo "build folder must lie in $repo" >&2; exit 1;; esac

t0=$(date +%s)
image=$(bash "$here/build-image.sh" | tail -1)
[ -f "$image/ready" ] || { echo "i386 guest: no image" >&2; exit 1; }
t1=$(date +%s)
echo "i386 guest: image $image ready in $((t1 - t0)) s"

out="$build/i386-guest"
rm -rf "$out"
mkdir -p "$out/logs" "$out/claimed" "$out/results"
python3 "$here/make-queue.py" "$build" "${TESSARIN_I386_TESTS_LIST:-$here/tests.list}" "$out/queue"
for lane in $(seq "$lanes"); do
  {
    echo "export TESSARIN_I386_RUN=$out"
    echo "export TESSARIN_OPENBOX_RC=$repo/scripts/openbox-rc.xml"
    # A per-program limit set here holds inside the guest too.
    [ -z "${TESSARIN_I386_TEST_TIMEOUT:-}" ] ||
      echo "export TESSARIN_I386_TEST_TIMEOUT=$TESSARIN_I386_TEST_TIMEOUT"
    echo ". $here/guest/run-tests.sh"
    echo "run_lane $lane"
  } >"$out/lane-$lane.sh"
done

# Boots lane N's guest. One whose kernel dies before the tests begin has
# tested nothing: it is booted once more, and the log says so. Once the
# tests began, a death is a failure like any other. The lane's verdict is
# left in lane-N.status.
run_lane_guest() {
  local lane=$1 console="$out/console-$1.log" status boot
  for boot in 1 2; do
    status=0
    guest_boot "$image" snapshot "$repo" "$out/lane-$lane.sh" "$console" show || status=$?
    grep -q '^tessarin-guest: tests begin$' "$console" && break
    mv "$console" "$out/console-$lane-boot$boot.log"
    if [ "$boot" -eq 1 ]; then
      echo "i386 lane $lane: the guest died before the tests began" \
           "(console: $out/console-$lane-boot1.log); booting once more"
    else
      echo "i386 lane $lane: the guest died twice before the tests began" >&2
      status=1
    fi
  done
  # The kernel ends the guest at its first fault (oops=panic), so a lane
  # that says nothing of its end died; its program in hand has no result.
  if grep -qE 'Oops:|BUG:|Kernel panic|double fault' "$console" 2>/dev/null; then
    echo "i386 lane $lane: the guest's kernel died after the tests began (console: $console)" >&2
    status=1
  fi
  echo "$status" >"$out/lane-$lane.status"
}

for lane in $(seq "$lanes"); do
  run_lane_guest "$lane" &
done
wait

# Each program's whole output, as the guests kept it in the shared folder.
for log in "$out"/logs/*.log; do
  [ -e "$log" ] || continue
  echo "== i386 output of $(basename "$log" .log)"
  cat "$log"
done
status=0
passed=0
failed=()
for job in "$out"/queue/*; do
  name=$(head -1 "$job")
  result=$(cat "$out/results/$name" 2>/dev/null || echo "no result")
  if [ "$result" = passed ]; then
    passed=$((passed + 1))
  else
    failed+=("$name: $result")
  fi
done
for lane in $(seq "$lanes"); do
  [ "$(cat "$out/lane-$lane.status")" -eq 0 ] || status=1
done
[ ${#failed[@]} -eq 0 ] || { status=1; printf 'i386 failed: %s\n' "${failed[@]}"; }
echo "i386: $passed passed, ${#failed[@]} failed on $lanes lanes" \
     "in $(( $(date +%s) - t1 )) s from the first boot (exit $status)"
exit $status
