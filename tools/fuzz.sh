#!/usr/bin/env bash
# Builds the fuzz targets of the file readers and of the clipboard bitmap
# reader with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz, seeds each with small valid input
# and runs it for a bounded time. Fails on any crash,
# leak, hang or out-of-memory; the failing input is kept in build-fuzz/artifacts.
#   FUZZ_TIME=60   seconds per target
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_TIME=${FUZZ_TIME:-60}
JOBS=${JOBS:-3}
BUILD=build-fuzz
TARGETS=(cIcon_fuzz cPalette_fuzz Clipboard_fuzz ImageImport_fuzz)

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEXA_FUZZ=ON -DVEXA_TESTS=OFF -DVEXA_BENCH=OFF -DVEXA_SANITIZE=OFF > /dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}" fuzz_seeds

corpus=$BUILD/corpus
rm -rf "$corpus"
# The seed writer takes one corpus folder per target, in the order of TARGETS.
corpora=("${TARGETS[@]/#/$corpus/}")
mkdir -p "${corpora[@]}" "$BUILD/artifacts"
"$BUILD/tests/fuzz/fuzz_seeds" "${corpora[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${TARGETS[@]}"; do
  echo "== fuzzing $t for ${FUZZ_TIME}s =="
  if ! "$BUILD/tests/fuzz/$t" -max_total_time="$FUZZ_TIME" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$BUILD/artifacts/$t-" "$corpus/$t" > "$BUILD/$t.log" 2>&1; then
    tail -n 60 "$BUILD/$t.log"
    echo "FAILED: $t (input kept in $BUILD/artifacts/)" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$BUILD/$t.log" | tail -n 2 || true
  fi
done
exit $status
