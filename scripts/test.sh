#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the three presets, runs
# the host tests (ASan + UBSan), the Windows tests of the 64-bit twin under
# Wine on a virtual display with a window manager, and the shipped 32-bit
# build's tests under 32-bit Wine in an emulated i386 machine (in the
# background, beside the host's and the twin's tests). Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
phase_start=$started
# Prints how long the phase that ends took, and the run so far.
phase_done() {
  local now
  now=$(date +%s)
  echo "== $1 took $((now - phase_start)) s (run: $((now - started)) s)"
  phase_start=$now
}
bash scripts/install-deps.sh
phase_done "installing what is missing"

jobs=$(nproc)
cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# The zip that ships, unpacked into build/win32/zip/ for the guest's tests.
cmake --build --preset win32 --target package
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"
phase_done "building the three presets"

status=0
# The guest's run needs only the win32 build. It is CPU-bound, while the
# twin's window tests mostly wait for the program: it goes on in the
# background while the host and the twin are tested here, and its output
# is shown when it ends.
echo "== the shipped 32-bit build under 32-bit Wine (emulated i386 machine): started"
guest_log=build/win32/i386-guest-run.log
bash scripts/i386-guest/run.sh build/win32 >"$guest_log" 2>&1 &
guest_pid=$!

echo "== host tests (ASan + UBSan)"
ctest --preset host -j "$jobs" || status=1
phase_done "host tests"

echo "== the shipped 32-bit product folder"
zip=$(ls build/win32/Tessarin-*-win32.zip | tail -1)
bash scripts/check-product.sh build/win32/product "$zip" || status=1

echo "== Windows tests under Wine (64-bit twin)"
source scripts/wine-session.sh
trap 'wine_session_stop; kill "$guest_pid" 2>/dev/null || true' EXIT
wine_start_display 96
wine_ensure_prefix
ctest --preset win64 || status=1
wine_session_stop
phase_done "the twin's Windows tests"

echo "== the shipped 32-bit build under 32-bit Wine (emulated i386 machine): its end"
guest_status=0
wait "$guest_pid" || guest_status=$?
cat "$guest_log"
[ "$guest_status" -eq 0 ] || status=1
phase_done "the rest of the 32-bit build's run in the i386 guest"
exit $status
