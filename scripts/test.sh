#!/usr/bin/env bash
# Sets up and runs every test: a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# and a Release build, CTest on both, then each fuzzer for a minute. The long end-to-end tests
# (the fifteen-mission autoplay, the window screenshots) run in the Release build only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
jobs="$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCITYBUS_SANITIZE=ON \
  -DCITYBUS_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j "$jobs"

echo "== tests: Debug with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" -LE "long|window"
echo "== tests: Release"
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs"

echo "== fuzzers: the promotion descriptor parser and the PNG decoder, 60 s each"
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCITYBUS_FUZZ=ON -DCITYBUS_BENCH=OFF >/dev/null
cmake --build "$root/build/fuzz" -j "$jobs" --target fuzz_promo_descriptor fuzz_png_decode
mkdir -p "$root/build/fuzz/corpus/descriptor" "$root/build/fuzz/corpus/png"
# The first corpus folder collects new inputs; the seeds in the repository stay as they are.
"$root/build/fuzz/fuzz_promo_descriptor" -max_total_time=60 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/" \
  -dict="$root/fuzz/descriptor.dict" "$root/build/fuzz/corpus/descriptor" "$root/fuzz/corpus/descriptor"
"$root/build/fuzz/fuzz_png_decode" -max_total_time=60 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/" \
  "$root/build/fuzz/corpus/png" "$root/fuzz/corpus/png"
