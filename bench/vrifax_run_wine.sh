#!/usr/bin/env bash
# Times vrifax-run.exe of a Windows build under wine64 through the shipped
# Vrifax.dll over a large corpus (the agreeing lines of the test corpus
# repeated): the library in this process (--in-process), in one worker
# (-j 1) and in one worker per processor (the default), the default with
# --profile, the default with --against-library (a copy of the same
# library, in workers of its own), and --against-rules on generated inputs. Wine's own start is timed apart (a one-check run of
# the rules) so that it can be taken off; a worker's start is part of the
# run it serves.
#   bash bench/vrifax_run_wine.sh [BUILD_DIR] [RECORDS] [COUNT] [REPEATS]
# Defaults: build/win64, 1000000 records, --count 1000, 5 repeats. Prints
# the seconds of each run, then per run kind the median, the lowest and the
# highest, each with and without Wine's start (its median).
# TESSARIN_BENCH_BASELINE=<a product folder of another build> runs its
# vrifax-run.exe over the same corpus in each round too, from its own folder
# and with TESSARIN_BENCH_BASELINE_ARGS (default none: an older tool, which
# always ran the library in its own process), so that two builds are
# compared in alternating runs on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win64}
records=${2:-1000000}
count=${3:-1000}
repeats=${4:-5}
export TESSARIN_WINEPREFIX=${TESSARIN_WINEPREFIX:-$PWD/$build/wineprefix}
source scripts/wine-session.sh
trap wine_session_stop EXIT
wine_ensure_prefix

work=$PWD/$build/vrifax-run-bench
mkdir -p "$work"
corpus=$work/corpus.tsv
{
  head -n 1 tests/unit/vrifax_run/corpus/mixed.tsv
  grep -v -e '^wrong on purpose' -e '^$' tests/unit/vrifax_run/corpus/mixed.tsv | tail -n +2 |
    awk -v n="$records" '{ line[NR] = $0 } END { for (i = 0; i < n; ++i) print line[i % NR + 1] }'
} > "$corpus"

baseline=${TESSARIN_BENCH_BASELINE:+$(cd "$TESSARIN_BENCH_BASELINE" && pwd)}
read -r -a baseline_args <<< "${TESSARIN_BENCH_BASELINE_ARGS:-}"
cd "$build/product"
mkdir -p "$work/other" && cp Vrifax.dll "$work/other/Vrifax.dll"
win_other="Z:${work//\//\\}\\other\\Vrifax.dll"
"$WINESERVER" -p 60 2>/dev/null || true   # keep the server up between the runs
times=$work/times.txt
: > "$times"
timed() {  # timed LABEL ARGS...: seconds of one run, its exit code and last line
  local label=$1 start end code seconds folder=$PWD
  shift
  if [ "$label" = baseline ]; then folder=$baseline; fi
  start=$(date +%s.%N)
  set +e
  last=$(cd "$folder" && "$WINELOADER" vrifax-run.exe "$@" 2>/dev/null | tail -n 1)
  code=${PIPESTATUS[0]}
  set -e
  end=$(date +%s.%N)
  seconds=$(echo "$end - $start" | bc)
  printf '%-28s %8.3f s  exit %s  %s\n' "$label" "$seconds" "$code" "$last"
  printf '%s\t%s\n' "$label" "$seconds" >> "$times"
}
win_corpus="Z:${corpus//\//\\}"
for run in $(seq "$repeats"); do
  timed "start (check inn)" check --rules inn 7707083893
  if [ -n "$baseline" ]; then timed baseline "${baseline_args[@]}" "$win_corpus"; fi
  timed "corpus --in-process" --in-process "$win_corpus"
  timed "corpus -j 1" -j 1 "$win_corpus"
  timed "corpus (default -j)" "$win_corpus"
  timed "corpus --profile" --profile "$win_corpus"
  timed "corpus --against-library" --against-library "$win_other" "$win_corpus"
  timed "--against-rules --count $count" --against-rules --seed 1 --count "$count"
done
echo
echo "processors: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# Median, lowest and highest of each kind of run; "less start" takes off the
# median of Wine's own start.
awk -F'\t' '
  { n[$1]++; t[$1, n[$1]] = $2; if (!($1 in order)) { order[$1] = ++kinds; name[kinds] = $1 } }
  function median(k,   i, j, v, c, tmp) {
    c = n[k]; for (i = 1; i <= c; i++) v[i] = t[k, i]
    for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (v[j] < v[i]) { tmp = v[i]; v[i] = v[j]; v[j] = tmp }
    lo[k] = v[1]; hi[k] = v[c]
    return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
  }
  END {
    start = median("start (check inn)")
    printf "%-32s %8s %8s %8s   %s\n", "run", "median", "lowest", "highest", "less start: median (lowest-highest)"
    for (i = 1; i <= kinds; i++) {
      k = name[i]; m = median(k)
      printf "%-32s %8.3f %8.3f %8.3f   %.3f (%.3f-%.3f)\n", k, m, lo[k], hi[k], m - start, lo[k] - start, hi[k] - start
    }
  }' "$times"
