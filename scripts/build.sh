#!/usr/bin/env bash
# Configures and builds into build/ (Release unless BUILD_TYPE says otherwise), each target's
# sources combined into a few files (GILDWERK_UNITY), which halves a full build. Options given
# to the script go to cmake: -DGILDWERK_UNITY=OFF suits builds after small changes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DGILDWERK_UNITY=ON "$@" >/dev/null
cmake --build build
