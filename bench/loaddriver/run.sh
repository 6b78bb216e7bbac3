#!/usr/bin/env bash
# Runs the load driver against a DictHost of the release build on the demo
# dictionaries (the full German-English set, built when missing).
#   bench/loaddriver/run.sh [driver options...]   e.g. --connections 200 --seconds 20
set -euo pipefail
cd "$(dirname "$0")/../.."
release=build/release
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target DictHost kelmorad-loaddriver demo-data
server=$release/load-server
port=46102
rm -rf "$server"
mkdir -p "$server"
ln -f "$release/server/DictHost" "$server/DictHost" 2>/dev/null || cp "$release/server/DictHost" "$server/DictHost"
cp engine/data/Sortword.ini "$server/"
sed "s/port=\"[0-9]*\"/port=\"$port\"/" server/app/DictHost.xml >"$server/DictHost.xml"
for f in "$release"/data/Kelmorad2012DE.* "$release"/data/Kelmorad2012EN.* "$release"/data/Kelmorad.key; do
  ln -s "$(realpath "$f")" "$server/$(basename "$f")"
done
export KELMORAD_REGISTRY_DIR=$PWD/$server/registry KELMORAD_RUNTIME_DIR=$PWD/$server/run
"$server/DictHost" 2>"$server/events.log" &
host_pid=$!
trap 'kill "$host_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.1
done
"$release/bench/loaddriver/kelmorad-loaddriver" --port "$port" "$@"
