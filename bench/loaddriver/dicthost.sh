# Sourced by the benchmark scripts: builds the release DictHost, the load
# driver and the demo dictionaries, and starts DictHost on them in its own
# folder of the release build.
#   start_dicthost PORT   sets host_pid; the caller stops it
#                         (DICTHOST_THREADS=N: that many event loops;
#                         DICTHOST_PROGRAM=FILE: that program instead of the
#                         release build's, to compare another build;
#                         DICTHOST_WRAPPER="valgrind ...": run it under that)
#   free_port             prints a loopback port nobody listens on
release=build/release

build_dicthost() {
  cmake --preset release >/dev/null
  cmake --build --preset release -j 3 --target DictHost kelmorad-loaddriver demo-data
}

start_dicthost() {
  local port=$1
  local server=$release/load-server
  rm -rf "$server"
  mkdir -p "$server"
  local program=${DICTHOST_PROGRAM:-$release/server/DictHost}
  ln -f "$program" "$server/DictHost" 2>/dev/null || cp "$program" "$server/DictHost"
  cp engine/data/Sortword.ini "$server/"
  local loops=
  [ -z "${DICTHOST_THREADS:-}" ] || loops=" threads=\"$DICTHOST_THREADS\""
  sed -e "s/port=\"[0-9]*\"/port=\"$port\"/" -e "s/<connection>/<connection$loops>/" server/app/DictHost.xml \
    >"$server/DictHost.xml"
  local f
  for f in "$release"/data/Kelmorad2012DE.* "$release"/data/Kelmorad2012EN.* "$release"/data/Kelmorad.key; do
    ln -s "$(realpath "$f")" "$server/$(basename "$f")"
  done
  local wrapper=()
  [ -z "${DICTHOST_WRAPPER:-}" ] || read -r -a wrapper <<<"$DICTHOST_WRAPPER"
  KELMORAD_REGISTRY_DIR=$PWD/$server/registry KELMORAD_RUNTIME_DIR=$PWD/$server/run \
    "${wrapper[@]}" "$server/DictHost" 2>"$server/events.log" &
  host_pid=$!
  if [ ${#wrapper[@]} -gt 0 ]; then wait_for_port "$port" 600; else wait_for_port "$port"; fi
}

# Waits until something listens on 127.0.0.1:PORT (SECONDS, default 30, at most).
wait_for_port() {
  local _
  for _ in $(seq 1 $((${2:-30} * 10))); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "nothing listens on port $1" >&2
  return 1
}

# Prints a loopback port nobody listens on, below the kernel's range of
# ephemeral ports (32768 and up), so that no outgoing connection takes it.
free_port() {
  local port
  for port in $(shuf -i 20000-32767 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  echo "no free port" >&2
  return 1
}
