#!/usr/bin/env bash
# Sets up, builds and runs the main job on the demo dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
./build/release/tools/smoke/kelmorad-smoke
