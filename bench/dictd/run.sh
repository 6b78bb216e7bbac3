#!/usr/bin/env bash
# Compares DictHost with dictd (the DICT protocol server of Debian, with the
# FreeDict German-English dictionary) in one run: the same German headwords,
# one request in flight per connection, at 1, 16 and 64 connections, both on
# loopback. dictd runs with its own configuration, not as the system service.
# Installs dictd and dict-freedict-deu-eng when missing (apt-get).
#   bench/dictd/run.sh [--seconds S] [--connections "1 16 64"]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=10
counts="1 16 64"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --connections) counts=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds S] [--connections \"1 16 64\"]" >&2; exit 2 ;;
  esac
done

if ! dpkg -s dictd dict-freedict-deu-eng >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    dictd dict-freedict-deu-eng
fi

. bench/loaddriver/dicthost.sh
build_dicthost
driver=$release/bench/loaddriver/kelmorad-loaddriver
host_port=46103
dictd_port=46104
work=$release/dictd-bench
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

cat >"$work/dictd.conf" <<CONF
global {
  listen_to 127.0.0.1
  port $dictd_port
  # No cap on the queries of one connection, which the benchmark keeps open.
  limit_queries 0
  limit_time 3600
}
access {
  allow 127.0.0.1
  allow localhost
}
database fd-deu-eng {
  data  /usr/share/dictd/freedict-deu-eng.dict.dz
  index /usr/share/dictd/freedict-deu-eng.index
}
CONF

host_pid=
dictd_pid=
cleanup() {
  [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
  [ -z "$dictd_pid" ] || kill "$dictd_pid" 2>/dev/null || true
}
trap cleanup EXIT

start_dicthost "$host_port"
# dictd forks one child per connection; the limit leaves room for 64 of them.
# It gives up its privileges when started as root, so it logs to our stderr file.
dictd --config "$work/dictd.conf" -p "$dictd_port" --listen-to 127.0.0.1 --limit 256 -d nodetach \
  2>"$work/dictd.log" &
dictd_pid=$!
wait_for_port "$dictd_port"

echo "nproc $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg)"
# Both demo dictionaries are loaded once DictHost listens.
echo "DictHost resident memory: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$host_pid/status")"
for n in $counts; do
  echo "== $n connections"
  echo "-- DictHost"
  "$driver" --port "$host_port" --connections "$n" --seconds "$seconds"
  echo "-- dictd"
  "$driver" --port "$dictd_port" --connections "$n" --seconds "$seconds" --dict fd-deu-eng
done
echo "DictHost resident memory after the runs: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$host_pid/status")"
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
