#!/usr/bin/env bash
# Starts a release DictHost on the demo dictionaries (its own folder of the
# release build, a free loopback port) and runs kelmorad-serverlimits on it:
# the server's memory while four peers send without end, and how long a
# 64 KiB search waits behind the largest client message. Stops by itself.
#   bench/serverlimits/run.sh [--client-cap BYTES] [--seconds S] [--repetitions R]
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/loaddriver/dicthost.sh
build_dicthost
cmake --build --preset release -j 4 --target kelmorad-serverlimits
host_pid=
trap '[ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true' EXIT
port=$(free_port)
start_dicthost "$port"
"$release/bench/serverlimits/kelmorad-serverlimits" --port "$port" --server-pid "$host_pid" "$@"
