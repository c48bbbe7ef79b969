#!/usr/bin/env bash
# Installs what is missing, builds Orvellis and runs every test through CTest.
#   ./test.sh                      plain build in build/
#   ./test.sh --sanitize=address   AddressSanitizer with UBSan, in build-address/
#   ./test.sh --sanitize=thread    ThreadSanitizer, in build-thread/ (the tests of threaded code)
# Any further arguments go to ctest (for example -R tst_format).
set -euo pipefail
cd "$(dirname "$0")"

sanitize=""
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize=address|--sanitize=thread) sanitize=${arg#--sanitize=} ;;
    --sanitize=*) echo "unknown sanitizer: ${arg#--sanitize=} (address or thread)" >&2; exit 2 ;;
    *) ctest_args+=("$arg") ;;
  esac
done

tools/install-deps.sh

builddir=build
[ -n "$sanitize" ] && builddir=build-$sanitize
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELLIS_SANITIZE="$sanitize" -DORVELLIS_WERROR=ON >/dev/null
cmake --build "$builddir"
if [ -z "$sanitize" ]; then
  # run.sh's optimised build meets warnings the debug build does not (GCC's -O3 analyses), and
  # only it is hardened as the Debian package is: a whole run checks its package too.
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLIS_WERROR=ON >/dev/null
  cmake --build build-release --target orvellis tst_chrome_desktop_install
  if [ ${#ctest_args[@]} -eq 0 ]; then
    ctest --test-dir build-release -R '^tst_chrome_desktop_install$' --output-on-failure || exit 8
  fi
fi

# The sanitizer runs take the PulseAudio server only: the PipeWire runs add no code of ours, and
# its clients' libraries would need suppressions of their own.
[ -n "$sanitize" ] && ctest_args+=(-LE pipewire)
case "$sanitize" in
  address)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ;;
  thread)
    # die_after_fork=0: tests start sox / paplay while sound-server threads run; the child only execs.
    export TSAN_OPTIONS=suppressions=$PWD/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0
    ctest_args+=(-L threads) ;;
esac

# CTest starts each private sound server before the first test that needs it and stops it after
# the last. On a failure, say how the servers this run started ended, with the end of their logs.
export ORVELLIS_TEST_RUN="$$-$(date +%s%N)"
if ! ctest --test-dir "$builddir" --output-on-failure "${ctest_args[@]}"; then
  for server in "$builddir"/test-sound/*/; do
    [ -d "$server" ] && tools/test-sound-server.sh report "$server" "$ORVELLIS_TEST_RUN"
  done
  exit 8
fi
