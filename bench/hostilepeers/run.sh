#!/usr/bin/env bash
# Starts a release DictHost on the demo dictionaries (its own folder of the
# release build, a free loopback port) and runs kelmorad-hostilepeers on it:
# 2,000 peers that never log in sending just under 1 MiB each, then one
# client importing 100,000 user words, each while clients search; the other
# cases (changes, unfinished, connections, elements, bigdocs) one at a time.
# Stops by itself.
#   bench/hostilepeers/run.sh [--case CASE] [options of kelmorad-hostilepeers]
# DICTHOST_THREADS=1 puts every peer on one event loop (the searchers then
# share the importer's); DICTHOST_PROGRAM=FILE measures another build of DictHost.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/loaddriver/dicthost.sh
build_dicthost
cmake --build --preset release -j 3 --target kelmorad-hostilepeers
host_pid=
trap '[ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true' EXIT
port=$(free_port)
start_dicthost "$port"
"$release/bench/hostilepeers/kelmorad-hostilepeers" --port "$port" --server-pid "$host_pid" "$@"
