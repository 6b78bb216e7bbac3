#!/usr/bin/env bash
# Runs the load driver against a DictHost of the release build on the demo
# dictionaries (the full German-English set, built when missing), on a free
# loopback port, with the server's CPU per search and memory.
#   bench/loaddriver/run.sh [driver options...]   e.g. --connections 200 --seconds 20
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/loaddriver/dicthost.sh
build_dicthost
port=$(free_port)
start_dicthost "$port"
trap 'kill "$host_pid" 2>/dev/null || true' EXIT
"$release/bench/loaddriver/kelmorad-loaddriver" --port "$port" --server-pid "$host_pid" "$@"
