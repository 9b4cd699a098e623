#!/bin/sh
# Builds the fuzz targets of the file readers with clang into ./build-fuzz and runs them, one
# after another. Stops at the first target that finds a crash, hang or sanitizer report; the
# input is written to build-fuzz/artifacts/.
#
#   fuzz.sh [seconds]   explore: each target for the given time (default 20) from its seeds in
#                       fuzz/seeds/<target> and its corpus in build-fuzz/corpus/<target>, which
#                       grows from run to run
#   fuzz.sh --fixed     repeatable: each target for a fixed number of inputs from a fixed random
#                       seed, its seeds only and address randomisation off, so every run of the same
#                       build in the same folder tries the same inputs (CI runs this; a slower
#                       machine stops at the time cap and tries a prefix of them)
set -eu
cd "$(dirname "$0")/.."
MODE=explore
SECONDS_PER_TARGET=20
case "${1:-}" in
  --fixed) MODE=fixed; SECONDS_PER_TARGET=45 ;;
  "") ;;
  *) SECONDS_PER_TARGET="$1" ;;
esac
# target and its number of inputs in the fixed mode
TARGETS="fuzz_tvs_reader:8000 fuzz_table_reader:100000 fuzz_matrix_files:80000
fuzz_mtx_reader:40000 fuzz_tir_reader:12000 fuzz_obj_reader:30000 fuzz_lapjoint_reader:30000
fuzz_solver_run:2500 fuzz_tvd_reader:20000 fuzz_result_reader:30000"
NAMES=$(for t in $TARGETS; do printf '%s ' "${t%%:*}"; done)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTALVERO_FUZZ=ON -DTALVERO_BUILD_TESTS=OFF -DTALVERO_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$(nproc)" --target $NAMES
# the fuzz inputs are files: a memory-backed folder where there is one
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=/dev/shm
  export TMPDIR
fi
NORANDOM=""
if [ "$MODE" = fixed ] && setarch -R true 2>/dev/null; then
  NORANDOM="setarch -R"
fi
mkdir -p build-fuzz/artifacts
for entry in $TARGETS; do
  target="${entry%%:*}"
  if [ "$MODE" = fixed ]; then
    corpus=$(mktemp -d)
    echo "== $target, ${entry##*:} inputs from seed 1 (at most $SECONDS_PER_TARGET s)"
    set -- -seed=1 -reload=0 -runs="${entry##*:}"
  else
    corpus="build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    echo "== $target, $SECONDS_PER_TARGET s"
    set --
  fi
  $NORANDOM "build-fuzz/fuzz/$target" "$@" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
    -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$target-" "$corpus" "fuzz/seeds/$target" 2>&1 |
    grep -av -e '^#' -e '^INFO:' -e 'NEW_FUNC' -e '" # Uses: ' || true
  if [ "$MODE" = fixed ]; then rm -rf "$corpus"; fi
  # libFuzzer leaves an artifact for every crash, hang or sanitizer report
  if ls "build-fuzz/artifacts/$target-"* >/dev/null 2>&1; then
    echo "$target found a fault: build-fuzz/artifacts/" >&2
    exit 1
  fi
done
