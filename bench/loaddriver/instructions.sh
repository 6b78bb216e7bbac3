#!/usr/bin/env bash
# Counts the user-space instructions DictHost spends on one search: a release
# DictHost on the demo dictionaries runs under callgrind, collecting only
# inside its loops' reading (from the read of a request to its reply sent:
# the framing, the parse, the search and the reply); one connection sends
# the same exact search for WORD (default "Haus") one after the other for
# SECONDS (default 20). Prints the instructions per search. Needs valgrind.
#   bench/loaddriver/instructions.sh [WORD] [SECONDS]
# DICTHOST_PROGRAM=FILE measures another build of DictHost.
set -euo pipefail
cd "$(dirname "$0")/../.."
word=${1:-Haus}
seconds=${2:-20}
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }
. bench/loaddriver/dicthost.sh
build_dicthost
out=$(mktemp -d)
trap 'kill "$host_pid" 2>/dev/null || true; [ -n "${KEEP_CALLGRIND:-}" ] && cp "$out/callgrind.out" "$KEEP_CALLGRIND"; rm -rf "$out"' EXIT
port=$(free_port)
DICTHOST_THREADS=1 DICTHOST_WRAPPER="valgrind --tool=callgrind --callgrind-out-file=$out/callgrind.out \
--collect-atstart=no --toggle-collect=CEventLoopThread::OnReadable*" start_dicthost "$port"
searches=$("$release/bench/loaddriver/kelmorad-loaddriver" --port "$port" --connections 1 --warmup 0 \
  --seconds "$seconds" "$word" | sed -n 's/^searches \([0-9]*\),.*/\1/p')
kill "$host_pid"
wait "$host_pid" 2>/dev/null || true
host_pid=
total=$(sed -n 's/^summary: *//p' "$out/callgrind.out")
# One login besides the searches.
echo "$searches searches of \"$word\": $((total / (searches + 1))) instructions each ($total in all)"
