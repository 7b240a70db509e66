#!/usr/bin/env bash
# Builds the fuzz targets of the file readers and of the clipboard bitmap
# reader (listed in tests/fuzz/CMakeLists.txt) with clang (libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz, or in the
# sanitized build FUZZ_BUILD names, seeds each
# with small valid input and runs them side by side within a fixed budget of
# wall time. As many targets run at once as there are cores, in rounds, so
# each one has a core to itself for FUZZ_BUDGET / rounds seconds, and never
# less than FUZZ_MIN: with the default budget of 60 s, every target fuzzes for
# 60 s on a machine with a core per target, and for 30 s on 2 cores with up
# to 4 targets. Fails on any crash, leak, hang or out-of-memory; the failing
# input is kept in build-fuzz/artifacts.
#   FUZZ_BUDGET=60   wall seconds for all the targets together
#   FUZZ_MIN=30      seconds each target fuzzes at least
#   FUZZ_TIME=       seconds per target, instead of the budget's share
#   JOBS=$(nproc)    targets that run at once (and build jobs)
#   FUZZ_BUILD=      a sanitized build folder set up with VEXA_FUZZ (as
#                    vexa.sh sets up build-asan) whose targets to run,
#                    instead of a build-fuzz of their own
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_BUDGET=${FUZZ_BUDGET:-60}
FUZZ_MIN=${FUZZ_MIN:-30}
JOBS=${JOBS:-$(nproc)}
BUILD=${FUZZ_BUILD:-build-fuzz}

if [ -z "${FUZZ_BUILD:-}" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVEXA_FUZZ=ON -DVEXA_SANITIZE=ON -DVEXA_TESTS=OFF -DVEXA_BENCH=OFF > /dev/null
elif ! grep -qx "VEXA_FUZZ:BOOL=ON" "$BUILD/CMakeCache.txt" 2>/dev/null; then
  echo "$BUILD is not set up with VEXA_FUZZ=ON" >&2
  exit 2
fi
mapfile -t TARGETS < "$BUILD/tests/fuzz/targets.txt"
# Huge pages for the compilers, as vexa.sh builds (which sets BUILD_TUNABLES).
GLIBC_TUNABLES=${BUILD_TUNABLES:-glibc.malloc.hugetlb=1} cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}" fuzz_seeds

corpus=$BUILD/corpus
rm -rf "$corpus"
# The seed writer takes one corpus folder per target, in the order of the list.
corpora=("${TARGETS[@]/#/$corpus/}")
mkdir -p "${corpora[@]}" "$BUILD/artifacts"
"$BUILD/tests/fuzz/fuzz_seeds" "${corpora[@]}"

slots=$((JOBS < ${#TARGETS[@]} ? JOBS : ${#TARGETS[@]}))
rounds=$(((${#TARGETS[@]} + slots - 1) / slots))
time=${FUZZ_TIME:-$((FUZZ_BUDGET / rounds > FUZZ_MIN ? FUZZ_BUDGET / rounds : FUZZ_MIN))}
echo "== fuzzing ${TARGETS[*]}: ${time}s each, $slots at a time =="

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fuzz() {  # fuzz TARGET: runs it, leaving its output in its log and its exit status beside it
  local rc=0
  "$BUILD/tests/fuzz/$1" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$1-" "$corpus/$1" > "$BUILD/$1.log" 2>&1 || rc=$?
  echo $rc > "$BUILD/$1.status"
}
running=0
for t in "${TARGETS[@]}"; do
  if [ "$running" -ge "$slots" ]; then
    wait -n
    running=$((running - 1))
  fi
  rm -f "$BUILD/$t.status"
  fuzz "$t" &
  running=$((running + 1))
done
wait

status=0
for t in "${TARGETS[@]}"; do
  if [ "$(cat "$BUILD/$t.status" 2>/dev/null)" != 0 ]; then
    tail -n 60 "$BUILD/$t.log"
    echo "FAILED: $t (input kept in $BUILD/artifacts/)" >&2
    status=1
  else
    echo "$t: $(grep -E "stat::number_of_executed_units" "$BUILD/$t.log" | tail -n 1 || true)"
  fi
done
exit $status
