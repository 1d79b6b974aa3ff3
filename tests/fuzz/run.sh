#!/usr/bin/env bash
# Runs every harness of BUILD_DIR/fuzz for SECONDS each, starting from the seed corpus
# of tests/fuzz/corpus/<name> (what a run finds goes to BUILD_DIR/fuzz-corpus/<name>,
# never into the tree). Stops at the first harness that finds a fault.
# Usage: tests/fuzz/run.sh BUILD_DIR [SECONDS] [extra libFuzzer options...]
set -euo pipefail

build_dir=${1:?usage: run.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)

passed=0
failed=0
for harness in json property_list config_xml url filesystem_url base64; do
  program="$build_dir/fuzz/${harness}_fuzzer"
  corpus="$build_dir/fuzz-corpus/$harness"
  artifacts="$build_dir/fuzz-artifacts/$harness/"
  mkdir -p "$corpus" "$artifacts"
  echo "== $harness: $seconds s"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$@" "$corpus" "$here/corpus/$harness" \
      >"$build_dir/fuzz-$harness.log" 2>&1; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units' "$build_dir/fuzz-$harness.log" || true
  else
    failed=$((failed + 1))
    tail -n 60 "$build_dir/fuzz-$harness.log"
    echo "$harness found a fault; the input is in $artifacts"
    break
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
