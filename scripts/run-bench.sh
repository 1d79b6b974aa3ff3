#!/usr/bin/env bash
# Runs every benchmark program; each prints its own figures and ratios. The web view's
# benchmarks need a display: without one, they all run on a virtual X display.
set -euo pipefail
build_dir=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${TANWICK_BENCH_ON_XVFB:-}" ]; then
  exec env TANWICK_BENCH_ON_XVFB=1 GDK_BACKEND=x11 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
for b in "$build_dir"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
echo "== packaging"
"$(dirname "$0")/bench-package.sh" "$build_dir"
