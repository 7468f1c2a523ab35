#!/usr/bin/env bash
# Runs one libFuzzer harness of tests/fuzz for as long as asked:
#   tools/fuzz.sh TARGET SECONDS     (tools/fuzz.sh --list names the targets)
# Builds the harnesses with clang into build-fuzz/ first (--no-build skips
# that; SUNTAN_FUZZ_BUILD names another build folder with them, such as
# ./check's build-asan). New inputs the run finds go to
# BUILD/fuzz-corpus/TARGET, and an input that crashes, leaks, times out or
# runs out of memory is written to BUILD/fuzz-artifacts/TARGET/ and fails
# the run: copy it into tests/fuzz/corpus/TARGET/ as a regression case once
# it is fixed. Prints its lines at the end, so that runs side by side do not
# mix them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${SUNTAN_FUZZ_BUILD:-$root/build-fuzz}"

targets() {
  sed -n 's/^set(SUNTAN_FUZZ_TARGETS \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt
}

if [ "${1:-}" = "--list" ]; then
  targets | tr ' ' '\n'
  exit 0
fi
build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
usage="usage: tools/fuzz.sh [--no-build] TARGET SECONDS (targets: $(targets))"
target=${1:?$usage}
seconds=${2:?$usage}
if ! targets | tr ' ' '\n' | grep -qx "$target"; then
  echo "tools/fuzz.sh: no fuzz target '$target'; $usage" >&2
  exit 2
fi

if [ "$build_first" = 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUNTAN_SANITIZE=ON -DSUNTAN_FUZZ=ON -DSUNTAN_BUILD_TESTS=OFF -DSUNTAN_BUILD_BENCH=OFF -DSUNTAN_WITH_GL=OFF \
    >/dev/null
  cmake --build "$build" -j "${SUNTAN_FUZZ_JOBS:-6}" --target "fuzz_$target" >/dev/null
fi

# Pictures and damaged saves need room for their regression inputs.
max_len=65536
case "$target" in texture | preferences) max_len=262144 ;; esac

found="$build/fuzz-corpus/$target"
artifacts="$build/fuzz-artifacts/$target"
mkdir -p "$found" "$artifacts"
log="$build/fuzz-$target.log"
set +e
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$found" "tests/fuzz/corpus/$target" >"$log" 2>&1
status=$?
set -e
figures=$(grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs)' "$log" || true)
printf '== fuzz_%s for %s s\n%s\n' "$target" "$seconds" "$figures"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log" >&2
  echo "tools/fuzz.sh: fuzz_$target failed (exit $status); the input is in $artifacts/" >&2
  exit 1
fi
