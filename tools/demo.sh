#!/usr/bin/env bash
# Sets up, builds and runs the main job on the demo dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target DictHost kelmorad-netlookup kelmorad-dictc
cmake --build --preset release -j "$(nproc)" --target Kelmorad KelmoradAccessor kelmorad-reg

# The demo dictionaries: the full German-English set when it is built, else
# the small fixture set.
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

# The desktop client Kelmorad in the workstation edition: the client folder
# beside the accessor's folder (with the engine and the dictionaries), as the
# setup installs them. With a display the window opens (close it to go on);
# without one it runs offscreen, searches "Haus", prints the rows and writes
# a picture of its window.
demo=$release/demo-client
rm -rf "$demo"
mkdir -p "$demo/Client" "$demo/Server" "$demo/Help/Client" "$demo/registry" "$demo/drives"
cp "$release/client/Kelmorad" "$release/client/Kelmorad.xml" "$demo/Client/"
# The client's help pages (F1), where the client setup puts them.
cp setup/help/Client/* "$demo/Help/Client/"
cp "$release/accessor/KelmoradAccessor" engine/data/Sortword.ini "$demo/Server/"
for f in "$data"/Kelmorad2012DE.* "$data"/Kelmorad2012EN.* "$data"/Kelmorad.key; do
  ln -s "$(realpath "$f")" "$demo/Server/$(basename "$f")"
done
cat >"$demo/Server/KelmoradAccessor.xml" <<'XML'
<?xml version="1.0" encoding="windows-1252"?>
<xml>
  <server>
    <fullappname>KELMORAD Workstation V. 2012</fullappname>
    <dicname>Deutsch-Englisch|German-English|Englisch-Deutsch|English-German</dicname>
  </server>
  <language id="DE" file="Kelmorad2012DE">DE-EN</language>
  <language id="EN" file="Kelmorad2012EN">EN-DE</language>
  <userdic file="UserDic\Kelmorad2012.udc">DEEN</userdic>
</xml>
XML
# A registry, drive root and runtime folder of the demo's own (the runtime
# folder short: socket paths have a small limit).
runtime=$(mktemp -d /tmp/kelmorad-demo-XXXXXX)
trap 'rm -rf "$runtime"' EXIT
(
  export KELMORAD_REGISTRY_DIR=$PWD/$demo/registry KELMORAD_DRIVE_ROOT=$PWD/$demo/drives
  export KELMORAD_RUNTIME_DIR=$runtime XDG_RUNTIME_DIR=$runtime
  # The German-English direction (the interface follows the locale).
  "$release/tools/regedit/kelmorad-reg" set 'HKCU\Software\Dravelmonsen\Kelmorad\2012\Client\Settings' \
    dictsourcelanguage sz DE
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Kelmorad opens on the demo dictionaries ($data); close its window to go on"
    "$demo/Client/Kelmorad"
  else
    echo "No display: Kelmorad runs offscreen on the demo dictionaries ($data) and searches \"Haus\""
    QT_QPA_PLATFORM=offscreen "$demo/Client/Kelmorad" --search Haus --print --rows 10 \
      --screenshot "$demo/client.png" --exit
    echo "The window with \"Haus\": $demo/client.png"
  fi
)
rm -rf "$runtime"
trap - EXIT

# The dictionary server: DictHost on the same dictionaries, one lookup over
# TCP printed readable, then the server is stopped again.
server=$release/demo-server
rm -rf "$server"
mkdir -p "$server"
ln -f "$release/server/DictHost" "$server/DictHost" 2>/dev/null || cp "$release/server/DictHost" "$server/DictHost"
cp engine/data/Sortword.ini server/app/DictHost.xml "$server/"
for f in "$data"/Kelmorad2012DE.* "$data"/Kelmorad2012EN.* "$data"/Kelmorad.key; do
  ln -s "$(realpath "$f")" "$server/$(basename "$f")"
done
port=$(sed -n 's/.*port="\([0-9]*\)".*/\1/p' "$server/DictHost.xml" | head -n 1)
# The configured port lies in the kernel's range of ephemeral ports: any
# connection of this machine may hold it. Then the demo takes a free port
# below that range instead.
port_busy() {
  if command -v ss >/dev/null; then
    [ -n "$(ss -Htan "( sport = :$1 )")" ]
  else
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
  fi
}
configured=$port
if port_busy "$port"; then
  for candidate in $(seq 20000 32767); do
    if ! port_busy "$candidate"; then port=$candidate; break; fi
  done
  if [ "$port" = "$configured" ]; then echo "No free port for DictHost"; exit 1; fi
  sed -i "s/port=\"$configured\"/port=\"$port\"/" "$server/DictHost.xml"
  echo "Port $configured is in use: DictHost takes the free port $port instead"
else
  echo "DictHost takes its configured port $port"
fi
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
