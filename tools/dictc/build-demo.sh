#!/usr/bin/env bash
# Compiles the demo dictionaries (both directions) from the Debian
# German-English list /usr/share/trans/de-en into build/<preset>/data, once:
# the build reuses them while they are newer than the list and the compiler.
#   tools/dictc/build-demo.sh [preset]     (default: release)
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-release}
if [ ! -f /usr/share/trans/de-en ]; then
  echo "The German-English list is missing: install the package trans-de-en (tools/setup.sh)." >&2
  exit 1
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target demo-data
echo "Dictionary data: $(pwd)/build/$preset/data"
