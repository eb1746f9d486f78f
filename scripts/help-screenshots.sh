#!/usr/bin/env bash
# Renders the written help pages of every language (build/<dir>/help/chm,
# made by the build) with headless Chromium from Debian, one PNG per page,
# into build/<dir>/help/screenshots/, and prints their paths. hh.exe under
# Wine renders no HTML, so this is how a person looks at the pages.
#   help-screenshots.sh [build_dir]     (build/win32 by default)
set -euo pipefail
build=$(cd "${1:-build/win32}" && pwd)
pages=$build/help/chm
out=$build/help/screenshots
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "help-screenshots: no chromium (apt-get install chromium)" >&2; exit 1; }
[ -d "$pages" ] || { echo "help-screenshots: no written pages in $pages; build first" >&2; exit 1; }
mkdir -p "$out"
for page in "$pages"/*/*.html; do
  lang=$(basename "$(dirname "$page")")
  png=$out/$lang-$(basename "$page" .html).png
  "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=900,1400 \
    --screenshot="$png" "file://$page" >/dev/null 2>&1
  [ -s "$png" ] && echo "$png"
done
