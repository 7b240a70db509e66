#!/usr/bin/env bash
# Vexa: set up, build, run and test on Debian 12.
#   ./vexa.sh run [file]   build everything and start the editor (on a file)
#   ./vexa.sh test   build everything and run every test (plain, then sanitized)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build clang libclang-rt-14-dev qt6-base-dev qt6-base-dev-tools libgl-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-wqy-microhei
          fonts-liberation2 qt6-image-formats-plugins qt6-svg-dev libwmf-dev libemf2svg-dev xdotool)
JOBS=${JOBS:-$(nproc)}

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

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
  cmake --build "$dir" -j "$JOBS"
}

PASSED=0
FAILED=0
run_tests() {  # run the suite of one build folder, adding to the totals
  local log rc=0
  log=$(mktemp)
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 300) 2>&1 | tee "$log" || rc=$?
  local line
  line=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log" | tail -n 1 || true)
  rm -f "$log"
  if [ -n "$line" ]; then
    local failed total
    failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    PASSED=$((PASSED + total - failed))
    FAILED=$((FAILED + failed))
  fi
  return $rc
}

case "${1:-}" in
  run)
    ensure_packages
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "Built build/app/vexa, but there is no display to show its window on (DISPLAY is not set)." >&2
      echo "Run ./vexa.sh run from a desktop session, or on a virtual screen: xvfb-run -a build/app/vexa [file.ico]" >&2
      exit 1
    fi
    exec build/app/vexa "${@:2}"
    ;;
  test)
    ensure_packages
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build
    echo "== sanitized build (AddressSanitizer, UndefinedBehaviorSanitizer) =="
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    if [ -x tools/fuzz.sh ]; then tools/fuzz.sh; fi
    echo "tests: $PASSED passed, $FAILED failed"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
