#!/usr/bin/env bash
# Vexa: set up, build, run and test on Debian 12.
#   ./vexa.sh run [file]   build everything and start the editor (on a file)
#   ./vexa.sh test   build everything and run every test (plain, then sanitized)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build clang libclang-rt-14-dev lld qt6-base-dev qt6-base-dev-tools libgl-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-wqy-microhei
          fonts-liberation2 qt6-image-formats-plugins qt6-svg-dev libwmf-dev libemf2svg-dev libuemf-dev libfontconfig-dev xdotool
          python3-pil libtiff-dev jq)
export JOBS=${JOBS:-$(nproc)}

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# clang with the precompiled headers builds the project in about a third of
# the compiler time GCC takes. A folder configured before keeps its compiler
# (CMake reads CXX only when it sets a folder up); CXX=g++ picks GCC.
export CXX=${CXX:-clang++}
# CI builds the plain suite without them, as GCC builds by default, so that a
# source using a header it does not include fails there; VEXA_PCH=ON or OFF
# chooses for any run.
PLAIN=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ -n "${VEXA_PCH:-}" ]; then
  PLAIN+=(-DVEXA_PCH="$VEXA_PCH")
elif [ "${CI:-}" = true ]; then
  PLAIN+=(-DVEXA_PCH=OFF)
fi
# Each part of a test run tells its wall and processor time.
TIMEFORMAT="== %R s wall, %U s user, %S s system"
# The compilers' allocator backs their large blocks with huge pages: faulting
# in the few hundred megabytes each compile fills, page by page, had cost a
# third of the build's processor time. The build alone: tests that weigh a
# program's memory count it in small pages.
export BUILD_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1
build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
  GLIBC_TUNABLES=$BUILD_TUNABLES cmake --build "$dir" -j "$JOBS"
}

PASSED=0
FAILED=0
SKIPPED=0
# A GoogleTest report as one line: its passed, failed and skipped tests.
REPORT_LINE='([.testsuites[]?.testsuite[]? | select(.result == "SKIPPED")] | length) as $skipped
  | [.tests - .failures - .disabled - $skipped, .failures, $skipped] | @tsv'
count_outside() {  # count_outside ENTRY WHY: one failed test more, told
  FAILED=$((FAILED + 1))
  echo "$1 $2: see its output above" >&2
}
# Adds up the GoogleTest reports given (one per CTest entry, named after it)
# into the totals; the CTest entries that failed come first, as one argument
# of names between blanks. An entry that failed with no failing test in its
# report, or with no report, crashed, timed out or found a leak at exit (or
# is no GoogleTest binary): it counts as one failed test more.
count_reports() {  # count_reports "FAILED ENTRIES" REPORT...
  local failed=" $1 " seen=" " entry passed failures skipped report
  shift
  for report in "$@"; do
    entry=${report##*/}
    entry=${entry%.json}
    seen+="$entry "
    if ! IFS=$'\t' read -r passed failures skipped < <(jq -r "$REPORT_LINE" "$report"); then
      count_outside "$entry" "left a report that cannot be read"
      continue
    fi
    PASSED=$((PASSED + passed))
    FAILED=$((FAILED + failures))
    SKIPPED=$((SKIPPED + skipped))
    if [ "$failures" -eq 0 ] && [[ $failed == *" $entry "* ]]; then count_outside "$entry" "failed outside its tests"; fi
  done
  for entry in $failed; do
    [[ $seen == *" $entry "* ]] || count_outside "$entry" "failed outside its tests"
  done
}
run_tests() {  # run the suite of one build folder, adding its GoogleTest counts to the totals
  local log rc=0 results=$1/test-results
  log=$(mktemp)
  rm -rf "$results"
  mkdir -p "$results"
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 300) 2>&1 | tee "$log" || rc=$?
  local failed reports
  failed=$(sed -nE '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]+ - ([^ ]+) .*/\1/p' "$log" | tr '\n' ' ')
  shopt -s nullglob
  reports=("$results"/*.json)
  shopt -u nullglob
  count_reports "$failed" "${reports[@]}"
  rm -f "$log"
  return $rc
}

case "${1:-}" in
  run)
    ensure_packages
    build build "${PLAIN[@]}"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "Built build/app/vexa, but there is no display to show its window on (DISPLAY is not set)." >&2
      echo "Run ./vexa.sh run from a desktop session, or on a virtual screen: xvfb-run -a build/app/vexa [file.ico]" >&2
      exit 1
    fi
    exec build/app/vexa "${@:2}"
    ;;
  test)
    ensure_packages
    # A failing suite stops nothing: every part runs, and the run fails at its end.
    status=0
    echo "== plain build =="
    time build build "${PLAIN[@]}"
    time run_tests build || status=1
    echo "== sanitized build (AddressSanitizer, UndefinedBehaviorSanitizer) =="
    # Built with clang, it builds the fuzz targets too, instead of a build
    # of their own; built with GCC, which has no fuzzer, it leaves them to
    # tools/fuzz.sh's own clang build.
    # Its tests' own code is the plain build's, compiled once.
    SANITIZED=(-DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF -DVEXA_TEST_OBJECTS_FROM="$PWD/build")
    FUZZ_IN=()
    compiler=$CXX
    [ -f build-asan/CMakeCache.txt ] && compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-asan/CMakeCache.txt)
    if [[ $compiler == *clang* ]]; then
      SANITIZED+=(-DVEXA_FUZZ=ON)
      FUZZ_IN=(FUZZ_BUILD=build-asan)
    fi
    time build build-asan "${SANITIZED[@]}"
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
    time run_tests build-asan || status=1
    unset ASAN_OPTIONS UBSAN_OPTIONS
    time env "${FUZZ_IN[@]}" tools/fuzz.sh || status=1
    echo "tests: $PASSED passed, $FAILED failed$([ "$SKIPPED" -eq 0 ] || echo ", $SKIPPED skipped")"
    exit $status
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
