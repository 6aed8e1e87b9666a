#!/usr/bin/env bash
# Takes the screenshots shown in docs/ and the README (offscreen, no display needed): builds
# the GUI tests into build/ and runs the screenshot tests into docs/screenshots: every page of
# the item details view, and the README's pictures of the sample container.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
cmake --build build --target gui_tests
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen GILDWERK_SCREENSHOT_DIR="$PWD/docs/screenshots" \
  build/gui_tests --gtest_filter='DetailsScreenshots.*:ReadmeScreenshots.*'
