#!/bin/bash
# Runs the checks of .clang-tidy over the project's sources and exits non-zero on a finding.
# Usage: scripts/tidy.sh [build-dir] (default build-tidy; configured here when it has no
# compile_commands.json). TIDY_JOBS sets the parallel jobs (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-tidy}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs="${TIDY_JOBS:-$(nproc)}"

if [ ! -f "$build/compile_commands.json" ]; then
  launcher=()
  if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${launcher[@]}" \
    > /dev/null
fi

# the project's own sources; generated files of the build tree are left out
sources="^$root/(bench|examples|fuzz|mbs|outside|platform|tests|testsupport)/"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
# clang's own warnings (-Wall -Wextra of the build) count too, as -Werror makes them in CI
run-clang-tidy -p "$build" -quiet -j "$jobs" -extra-arg=-Werror "$sources" > "$log" 2>&1 ||
  status=$?

# a header's finding is reported once per file that includes it: each is listed once
findings="$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' |
  sort -u || true)"
if [ -n "$findings" ]; then
  echo "$findings"
  echo "clang-tidy: $(echo "$findings" | wc -l) finding(s)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "clang-tidy: run-clang-tidy failed" >&2
  exit "$status"
fi
echo "clang-tidy: no findings"
