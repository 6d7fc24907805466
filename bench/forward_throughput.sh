#!/usr/bin/env bash
# Forwarding throughput: records per second from a record file into PostgreSQL (libpq, one
# insert a record, each confirmed before the next, as a station sends its backlog) and into the
# tests' HTTP receiver (one POST a record). `records push` sends what a file holds the far end
# lacks, the same path a station's forwarder takes. The servers are the tests' own
# (tests/e2e/lib/pg_server.sh, tests/e2e/lib/record_receiver.py, a single-threaded Python server:
# the HTTP figure is bound by the receiver as much as by the sender).
# Usage: bench/forward_throughput.sh [BUILD_DIR] [RECORDS]   (default: build, 20000)
set -euo pipefail
build=${1:-build}
count=${2:-20000}
tvuflash="$build/cli/tvuflash"
[ -x "$tvuflash" ] || { echo "build first: $tvuflash not found" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
lib="$here/../tests/e2e/lib"
work=$(mktemp -d)
chmod 755 "$work"
receiver=""
cleanup() {
  [ -n "$receiver" ] && kill "$receiver" 2>/dev/null
  [ -d "$work/pg" ] && "$lib/pg_server.sh" stop "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT

# Records as a station writes them, each about 820 bytes.
python3 - "$count" > "$work/units.jsonl" <<'EOF'
import json, sys, uuid
for i in range(int(sys.argv[1])):
    print(json.dumps({"record_id": str(uuid.uuid4()), "program": "tvuflash 3.0", "host": "line%d" % (i % 4),
        "port": "COM%d" % (1 + i % 8), "device": "/dev/ttyUSB%d" % (i % 8), "port_path": None, "usb_serial": None,
        "unit_serial": "SN%d" % i, "baud": 57600, "kind": "main", "input": "/srv/fw/main.h86",
        "input_sha256": "1d5d8f99bc2690c703ec7a75c142fa60d4c53c93a7016ad5a7992cc1afe776a2",
        "signature_checked": False, "signature_key_id": None, "signature_trusted_comment": None,
        "blocks": 2112, "file_checksum": "0500", "unit_checksum": "0500", "unit_version": None, "verified": True,
        "result": "success", "message": "Software Upload complete", "resends": i % 3, "erase_errors": 0,
        "reconnects": 0, "resumed": False, "started": "2027-01-04T09:%02d:%02d+01:00" % (i // 60 % 60, i % 60),
        "ended": "2027-01-04T09:%02d:%02d+01:00" % (i // 60 % 60, i % 60), "seconds": 61.2}))
EOF

# push LABEL URL: the push's wall time and its records per second.
push() {
  local s e
  rm -f "$work"/units.jsonl.forwarded-*
  s=$(date +%s.%N)
  "$tvuflash" records push "$work/units.jsonl" --to "$2" > "$work/push.txt" 2>&1 || { cat "$work/push.txt" >&2; exit 1; }
  e=$(date +%s.%N)
  awk -v n="$count" -v s="$s" -v e="$e" -v l="$1" 'BEGIN { printf "%-40s %7d records in %6.2f s: %8.0f records/s\n", l, n, e - s, n / (e - s) }'
}

uri=$("$lib/pg_server.sh" start "$work/pg")
push "into PostgreSQL (a new table)" "$uri"
push "into PostgreSQL (each record there already)" "$uri"

python3 "$lib/record_receiver.py" "$work" &
receiver=$!
for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.05; done
push "into the HTTP receiver" "http://127.0.0.1:$(cat "$work/port")/records"
