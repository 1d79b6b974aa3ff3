#!/usr/bin/env bash
# Figures of the packaging: `tanwick package` on the demo (seconds, and the sizes of the
# Debian package and the portable archive), and the start-up of the demo, to its page's
# "ready", from the build tree and from the unpacked archive (the installed layout: the
# program in bin/, its extension under lib/, stripped), in one run. Needs a display (run
# through scripts/run-bench.sh, which gives it a virtual one).
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
program="$build_dir/app/tanwick"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

packaging=$(seconds_of "$program" package "$build_dir/bundles/demo" --output "$work/out")
deb=$(ls "$work"/out/*.deb)
archive=$(ls "$work"/out/*.tar.gz)
printf 'tanwick package (demo): %.2f s; package %d KiB; portable archive %d KiB\n' "$packaging" \
  $(($(stat -c %s "$deb") / 1024)) $(($(stat -c %s "$archive") / 1024))

mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$archive"
unpacked=$(ls -d "$work"/unpacked/*/)
# The median of five starts to the page's "ready", each on fresh data.
startup() {
  local times=() i
  for i in 1 2 3 4 5; do
    times+=("$(seconds_of "$@" --data-dir "$work/data-$RANDOM$i" --exit-when-title ready --exit-after-seconds 60)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
from_tree=$(startup "$program" run "$build_dir/bundles/demo")
from_archive=$(startup "$unpacked/bin/tanwick" run "$unpacked/app")
printf 'start-up to "ready" (median of 5): build tree %.2f s; installed layout %.2f s\n' "$from_tree" "$from_archive"
