#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds]
# Installs clang and libFuzzer, builds the fuzz targets of fuzz/ with the
# address and undefined-behaviour sanitizers, makes their seed corpus with
# the library, and runs each target for the given time (60 s by default).
# New inputs go to build/fuzz/fuzz/corpus/<target>/, findings to
# build/fuzz/fuzz/findings/<target>/: once a finding is fixed, copy it into
# fuzz/regressions/<target>/ so that the test build replays it. Exits
# non-zero when a target finds something. QUARN_FUZZ_BUILD names another
# build folder.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/dependencies.sh
QUARN_PACKAGES+=(clang-14 libfuzzer-14-dev)
quarn_install_dependencies

export CCACHE_BASEDIR="$root"
build="${QUARN_FUZZ_BUILD:-$root/build/fuzz}"
# shellcheck disable=SC2046
cmake -S . -B "$build" $(quarn_cmake_arguments) -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DQUARN_SANITIZE=ON \
    -DQUARN_FUZZ=ON -DQUARN_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

out="$build/fuzz"
rm -rf "$out/seeds"
"$out/fuzz_make_seeds" "$out/seeds"
failed=()
for target in section_loader brep_loader obj_reader surface_conversion; do
    corpus="$out/corpus/$target"
    findings="$out/findings/$target"
    mkdir -p "$corpus" "$findings"
    inputs=("$corpus" "$out/seeds/$target")
    if [ -d "fuzz/regressions/$target" ]; then
        inputs+=("fuzz/regressions/$target")
    fi
    echo "== $target: $seconds s"
    if ! "$out/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
        "${inputs[@]}"; then
        failed+=("$target")
    fi
done
if [ "${#failed[@]}" -ne 0 ]; then
    echo "findings in: ${failed[*]} (see $out/findings/)"
    exit 1
fi
echo "no finding"
