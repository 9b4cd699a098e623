#!/bin/sh
# The tests that need the plain allocator, built without sanitizers into ./build-plain: the
# numeric libraries' test programs, the C model interface's (its memory figures) and its Python
# example; then each numeric test program, the tyre library's (its generated code) and the
# studio database's once under valgrind's memcheck, which finds reads of uninitialised values
# that the sanitizers do not see. Extra cmake arguments are passed on (CI adds
# -DCMAKE_CXX_FLAGS=-Werror).
set -eu
cd "$(dirname "$0")/.."
NUMERIC="tv_mathshim_test tv_matrix_test tv_sparsesolver_test tv_sparserank_test tv_felib_test
         contactlib_test tv_lapjoint_test"
MEMCHECK="$NUMERIC tyrelib_test tv_studiodb_test"
cmake -S . -B build-plain -G Ninja -DTALVERO_SANITIZE=OFF -DTALVERO_BUILD_BENCH=OFF "$@"
# shellcheck disable=SC2086
cmake --build build-plain -j"$(nproc)" --target $MEMCHECK modelapi_test modelapi
labels=$(echo $NUMERIC modelapi_test | tr ' ' '|')
ctest --test-dir build-plain -j"$(nproc)" --output-on-failure -L "^($labels)\$"

# memcheck, every program at once, each in its source folder as ctest runs it
root=$(pwd)
pids=""
for name in $MEMCHECK; do
  exe=$(find build-plain -name "$name" -type f -perm -u+x | head -n 1)
  folder=$(dirname "${exe#build-plain/}")
  (cd "$folder" && TALVERO_TEST_DATA="$root/$folder/test/data" \
     valgrind --error-exitcode=1 --quiet "$root/$exe" >"$root/build-plain/$name.memcheck.log" 2>&1) &
  pids="$pids $!:$name"
done
failed=0
for entry in $pids; do
  if ! wait "${entry%%:*}"; then
    echo "memcheck failed: ${entry#*:}; see build-plain/${entry#*:}.memcheck.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "memcheck clean: $MEMCHECK" | tr -s ' \n' ' '
echo
exit "$failed"
