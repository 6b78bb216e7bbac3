#!/usr/bin/env bash
# Sets up, builds and runs the main job on the demo dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target DictHost kelmorad-netlookup kelmorad-dictc

# The dictionary server: DictHost on the demo dictionaries (the full
# German-English set when it is built, else the small fixture set), one
# lookup over TCP printed readable, then the server is stopped again.
release=build/release
data=$release/data
if [ -f /usr/share/trans/de-en ]; then
  cmake --build --preset release --target demo-data >/dev/null
fi
if [ ! -f "$data/Kelmorad2012DE.TRN" ]; then
  data=$release/demo-fixture
  "$release/tools/dictc/kelmorad-dictc" --source engine/tests/data/fixture-de-en.txt --out "$data" \
    --lang DE --lang EN >/dev/null
fi
server=$release/demo-server
rm -rf "$server"
mkdir -p "$server"
ln -f "$release/server/DictHost" "$server/DictHost" 2>/dev/null || cp "$release/server/DictHost" "$server/DictHost"
cp engine/data/Sortword.ini server/app/DictHost.xml "$server/"
for f in "$data"/Kelmorad2012DE.* "$data"/Kelmorad2012EN.* "$data"/Kelmorad.key; do
  ln -s "$(realpath "$f")" "$server/$(basename "$f")"
done
port=$(sed -n 's/.*port="\([0-9]*\)".*/\1/p' "$server/DictHost.xml" | head -n 1)
# A registry and runtime folder of the demo's own: it never meets an installed server.
export KELMORAD_REGISTRY_DIR=$PWD/$server/registry KELMORAD_RUNTIME_DIR=$PWD/$server/run
"$server/DictHost" -run minimized 2>"$server/events.log" &
host_pid=$!
trap 'kill "$host_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 "$host_pid" 2>/dev/null; then cat "$server/events.log"; exit 1; fi
  sleep 0.1
done
echo "DictHost listens on port $port (dictionaries from $data)"
"$release/tools/netlookup/kelmorad-netlookup" --port "$port" --data "$server" -n 5 Haus
kill "$host_pid"
wait "$host_pid" || true
trap - EXIT
echo "DictHost stopped"
