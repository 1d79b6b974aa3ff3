#!/usr/bin/env bash
# Runs every harness of BUILD_DIR/fuzz for SECONDS each, starting from the seed corpus
# of tests/fuzz/corpus/<name> (what a run finds goes to BUILD_DIR/fuzz-corpus/<name>,
# never into the tree), as many at once as there are cores. Reports every harness that
# finds a fault.
# Usage: tests/fuzz/run.sh BUILD_DIR [SECONDS] [extra libFuzzer options...]
set -euo pipefail

build_dir=${1:?usage: run.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)

# Every harness the build made.
harnesses=()
for program in "$build_dir"/fuzz/*_fuzzer; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  harnesses+=("${name%_fuzzer}")
done
[ "${#harnesses[@]}" -gt 0 ] || { echo "no harness in $build_dir/fuzz"; exit 1; }

# One harness; its exit status goes to a file beside its log.
run_harness() {
  local harness=$1
  shift
  local corpus="$build_dir/fuzz-corpus/$harness" artifacts="$build_dir/fuzz-artifacts/$harness/" status=0
  local dictionary=()
  [ -f "$here/$harness.dict" ] && dictionary=(-dict="$here/$harness.dict")
  mkdir -p "$corpus" "$artifacts"
  "$build_dir/fuzz/${harness}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "${dictionary[@]}" "$@" "$corpus" "$here/corpus/$harness" \
    >"$build_dir/fuzz-$harness.log" 2>&1 || status=$?
  echo "$status" >"$build_dir/fuzz-$harness.status"
}

# As many harnesses at once as there are cores: each is one busy thread.
for harness in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  echo "== $harness: $seconds s"
  run_harness "$harness" "$@" &
done
wait

passed=0
failed=0
for harness in "${harnesses[@]}"; do
  if [ "$(cat "$build_dir/fuzz-$harness.status")" = 0 ]; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units' "$build_dir/fuzz-$harness.log" || true
  else
    failed=$((failed + 1))
    tail -n 60 "$build_dir/fuzz-$harness.log"
    echo "$harness found a fault; the input is in $build_dir/fuzz-artifacts/$harness/"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
