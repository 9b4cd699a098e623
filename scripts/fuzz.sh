#!/bin/sh
# Builds the fuzz targets of the file readers with clang into ./build-fuzz and runs each for the
# given number of seconds (default 20), one after another, from its seeds in fuzz/seeds/<target>
# and its corpus in build-fuzz/corpus/<target>, which grows from run to run. Stops at the first
# target that finds a crash, hang or sanitizer report; the input is written to
# build-fuzz/artifacts/.
set -eu
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-20}"
TARGETS="fuzz_tvs_reader fuzz_table_reader fuzz_matrix_files fuzz_mtx_reader fuzz_tir_reader fuzz_obj_reader fuzz_solver_run"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTALVERO_FUZZ=ON -DTALVERO_BUILD_TESTS=OFF -DTALVERO_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$(nproc)" --target $TARGETS
# the fuzz inputs are files: a memory-backed folder where there is one
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=/dev/shm
  export TMPDIR
fi
mkdir -p build-fuzz/artifacts
for target in $TARGETS; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== $target, $SECONDS_PER_TARGET s"
  "build-fuzz/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "build-fuzz/corpus/$target" "fuzz/seeds/$target" 2>&1 | grep -av -e '^#' -e '^INFO:' -e 'NEW_FUNC' -e '" # Uses: ' || true
  # libFuzzer leaves an artifact for every crash, hang or sanitizer report
  if ls "build-fuzz/artifacts/$target-"* >/dev/null 2>&1; then
    echo "$target found a fault: build-fuzz/artifacts/" >&2
    exit 1
  fi
done
