#!/usr/bin/env bash
# Compares DictHost with dictd (the DICT protocol server of Debian, with the
# FreeDict German-English dictionary) in one run: the same German headwords,
# one request in flight per connection, at 1, 16 and 64 connections, all on
# loopback. Three servers:
#   DictHost      the release build on both demo dictionaries (DE and EN);
#   dictd-dz      dictd on Debian's data as installed (.dict.dz, compressed);
#   dictd-plain   dictd on the same data uncompressed into a private folder
#                 (the fair peer: no inflating per lookup).
# dictd runs with its own configuration on a free loopback port, never as the
# system service. Ends with a table: server, connections, searches/s, median
# and p99 latency, server CPU per search (dictd: with its per-connection
# child processes) and resident memory (DictHost: its peak; dictd: the
# proportional sum over its processes, shared pages counted once).
# Installs dictd and dict-freedict-deu-eng when missing (apt-get).
#   bench/dictd/run.sh [--seconds S] [--connections "1 16 64"] [--threads T]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=10
counts="1 16 64"
threads=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --connections) counts=$2; shift 2 ;;
    --threads) threads=(--threads "$2"); shift 2 ;;
    *) echo "usage: $0 [--seconds S] [--connections \"1 16 64\"] [--threads T]" >&2; exit 2 ;;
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
work=$(mktemp -d "${TMPDIR:-/tmp}/kelmorad-dictd-bench.XXXXXX")
# dictd started as root reads its files as the user dictd.
chmod 755 "$work"

host_pid=
dictd_pid=
cleanup() {
  [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
  [ -z "$dictd_pid" ] || kill "$dictd_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The uncompressed copy: a .dz is a gzip file with an index of its chunks.
data=/usr/share/dictd/freedict-deu-eng
gzip -dc "$data.dict.dz" >"$work/freedict-deu-eng.dict"
cp "$data.index" "$work/freedict-deu-eng.index"

# dictd_config NAME PORT DATAFILE INDEXFILE
dictd_config() {
  cat >"$work/$1.conf" <<CONF
global {
  listen_to 127.0.0.1
  port $2
  # No cap on the queries of one connection, which the benchmark keeps open.
  limit_queries 0
  limit_time 3600
}
access {
  allow 127.0.0.1
  allow localhost
}
database fd-deu-eng {
  data  $3
  index $4
}
CONF
}

results=$work/results
: >"$results"
# measure SERVER PID PORT CONNECTIONS [DRIVER OPTIONS...]: one run, shown in
# full and noted for the table.
measure() {
  local server=$1 pid=$2 port=$3 n=$4
  shift 4
  echo "-- $server, $n connections"
  local out
  out=$("$driver" --port "$port" --connections "$n" --seconds "$seconds" --server-pid "$pid" "${threads[@]}" "$@") ||
    echo "(the driver reported failures)"
  echo "$out"
  # DictHost is one process: its peak; dictd forks per connection: the PSS sum.
  local memory
  memory=$(sed -n 's/^server processes: .*PSS sum kB \([0-9]*\)$/\1/p' <<<"$out")
  [ -n "$memory" ] || memory=$(sed -n 's/^server memory kB: peak RSS (VmHWM) \([0-9]*\),.*/\1/p' <<<"$out")
  awk -v server="$server" -v n="$n" -v memory="$memory" '
    /searches\/s$/ { rate = $3 }
    /^latency ms:/ { gsub(",", ""); median = $4; p99 = $6 }
    /^server CPU:/ { cpu = $3 }
    END { printf "%-12s %5s %12s %10s %10s %12s %10.1f\n", server, n, rate, median, p99, cpu, memory / 1024 }
  ' <<<"$out" >>"$results"
}

# run_dictd NAME DATAFILE INDEXFILE: every connection count against one dictd.
run_dictd() {
  local name=$1 port
  port=$(free_port)
  dictd_config "$name" "$port" "$2" "$3"
  # dictd forks one child per connection; the limit leaves room for 64 of them,
  # and the listen queue holds them all while they connect at once.
  # It gives up its privileges when started as root, so it logs to our stderr file.
  dictd --config "$work/$name.conf" -p "$port" --listen-to 127.0.0.1 --limit 256 --depth 256 -d nodetach \
    2>"$work/$name.log" &
  dictd_pid=$!
  wait_for_port "$port"
  local n
  for n in $counts; do measure "$name" "$dictd_pid" "$port" "$n" --dict fd-deu-eng; done
  kill "$dictd_pid"
  wait "$dictd_pid" 2>/dev/null || true
  dictd_pid=
}

echo "nproc $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg)"
host_port=$(free_port)
start_dicthost "$host_port"
# Both demo dictionaries (DE and EN) are loaded once DictHost listens.
host_idle=$(awk '/^VmRSS/ {print $2}' "/proc/$host_pid/status")
echo "DictHost resident memory with DE and EN loaded, idle: $host_idle kB"
for n in $counts; do measure DictHost "$host_pid" "$host_port" "$n"; done
echo "DictHost resident memory after the runs: $(awk '/^VmRSS/ {print $2}' "/proc/$host_pid/status") kB"
kill "$host_pid"
wait "$host_pid" 2>/dev/null || true
host_pid=

run_dictd dictd-dz "$data.dict.dz" "$data.index"
run_dictd dictd-plain "$work/freedict-deu-eng.dict" "$work/freedict-deu-eng.index"

echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "DictHost with DE and EN loaded, idle: $((host_idle / 1024)) MiB resident"
printf "%-12s %5s %12s %10s %10s %12s %10s\n" server conns searches/s "median ms" "p99 ms" "CPU us/srch" "RSS MiB"
cat "$results"
