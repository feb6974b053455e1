#!/usr/bin/env bash
# Installs what is needed, builds with the address and undefined-behaviour
# sanitizers, and runs every test. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/dependencies.sh
quarn_install_dependencies

export CCACHE_BASEDIR="$root"
build="$root/build/test"
# -O1 keeps the sanitized tests quick on two cores; warnings fail the build.
# shellcheck disable=SC2046
cmake -S . -B "$build" $(quarn_cmake_arguments) -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQUARN_SANITIZE=ON -DQUARN_WERROR=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
