#!/usr/bin/env bash
# The test suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/: a memory error, undefined behaviour or a leak of the program's own code fails
# the test that meets it. Leaks inside the libraries the program uses (the Firebird client and
# engine, Qt, fontconfig ...) are suppressed by scripts/lsan.supp. Runs after scripts/test.sh
# (which installs the packages and starts the Firebird server); .ci/run calls both. The
# package test is left out: it packs the build it runs in, and a sanitizer build is never packed.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DKAVOR_SANITIZE=ON "${launcher[@]}"
cmake --build build-asan -j2
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1"
# use_tls=0: the leak checker does not read the threads' local storage, which it cannot do
# safely for the Firebird engine's threads (its tracer crashed on them)
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
KAVOR_TEST_PASSWORD="$(cat build/server-password)" \
  ctest --test-dir build-asan --output-on-failure -j2 -LE package
