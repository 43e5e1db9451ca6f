#!/usr/bin/env bash
# Sets up and runs every test: a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# and a Release build, CTest on both, then each fuzzer for a minute. The long end-to-end tests
# (the fifteen-mission autoplay, the window screenshots, the Debian package) run in the Release build only.
#
# --quick, for daily work: the sanitizer Debug build and its CTest run only (no long or window
# tests, no Release build, no fuzzers).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage="usage: scripts/test.sh [--quick]   (--quick: only the sanitizer Debug build and its short tests)"
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -h | --help)
      echo "$usage"
      exit 0
      ;;
    *)
      echo "scripts/test.sh: unknown argument '$arg'; $usage" >&2
      exit 2
      ;;
  esac
done
source "$root/scripts/builds.sh"
bash "$root/scripts/setup.sh"
jobs="$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

configure_build asan
cmake --build "$root/build/asan" -j "$jobs"
if ((!quick)); then
  configure_build release
  cmake --build "$root/build/release" -j "$jobs"
fi

echo "== tests: Debug with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" -LE "long|window"
if ((quick)); then
  echo "== quick run passed; plain scripts/test.sh also runs the Release build, the long tests and the fuzzers"
  exit 0
fi
echo "== tests: Release"
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs"

echo "== fuzzers: the promotion descriptor parser and the PNG decoder, 60 s each"
configure_build fuzz
cmake --build "$root/build/fuzz" -j "$jobs" --target fuzz_promo_descriptor fuzz_png_decode
mkdir -p "$root/build/fuzz/corpus/descriptor" "$root/build/fuzz/corpus/png"
# The first corpus folder collects new inputs; the seeds in the repository stay as they are.
"$root/build/fuzz/fuzz_promo_descriptor" -max_total_time=60 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/" \
  -dict="$root/fuzz/descriptor.dict" "$root/build/fuzz/corpus/descriptor" "$root/fuzz/corpus/descriptor"
"$root/build/fuzz/fuzz_png_decode" -max_total_time=60 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/" \
  "$root/build/fuzz/corpus/png" "$root/fuzz/corpus/png"
