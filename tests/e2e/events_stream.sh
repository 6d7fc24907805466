#!/usr/bin/env bash
# tvuflash --events: what a program that wraps tvuflash reads. An upload to the virtual unit whose
# line drops once and comes back (a resend after it): every line on standard output is one event
# that the schema in docs/ accepts, they come in the documented order, and read back they tell the
# run's outcome: the end's record agrees with the resend and line events and with the result
# line on standard error. A check and a factory run give valid streams too, and a station of two
# ports with two units each tells each unit from its begin to its end, every event naming its port.
# Usage: events_stream.sh TVUFLASH FIRMWARE.h86 SCHEMA
set -uo pipefail
tvuflash=$1 firmware=$2 schema=$3
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1

mkdir -p "$work/up" "$work/ck" "$work/fa" "$work/st"
"$tvuflash" upload "$firmware" --simulate --sim-no-pacing --fast --sim-relink-after-block 700 --sim-relink-gap 1 \
  --data-dir "$work/up" --events > "$work/up.events" 2> "$work/up.err" || show_fail "$work/up.err" "the upload failed"
"$tvuflash" check "$firmware" --simulate --data-dir "$work/ck" --events > "$work/ck.events" 2> "$work/ck.err" ||
  show_fail "$work/ck.err" "the check failed"
"$tvuflash" factory --simulate --yes --sim-no-pacing --fast --data-dir "$work/fa" --events > "$work/fa.events" \
  2> "$work/fa.err" || show_fail "$work/fa.err" "the factory run failed"

"$tvuflash" station "$firmware" --simulate 2 --count 2 --sim-no-pacing --fast --data-dir "$work/st" --events \
  > "$work/st.events" 2> "$work/st.err" || show_fail "$work/st.err" "the station failed"

python3 - "$schema" "$work" <<'PY' || exit 1
import json, sys
import jsonschema

schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
work = sys.argv[2]

def read(name, runs=1):
    events = []
    for n, line in enumerate(open(f"{work}/{name}.events"), 1):
        event = json.loads(line)
        errors = list(validator.iter_errors(event))
        if errors:
            sys.exit(f"FAIL: {name} line {n}: {errors[0].message}: {line.strip()}")
        events.append(event)
    if not events or events[0]["event"] != "begin" or events[-1]["event"] != "end":
        sys.exit(f"FAIL: {name}: the stream does not run from begin to end")
    if [e["event"] for e in events].count("begin") != runs or [e["event"] for e in events].count("end") != runs:
        sys.exit(f"FAIL: {name}: not {runs} begin and end")
    return events

up = read("up")
read("ck")
read("fa")
station = [json.loads(l) for l in open(f"{work}/st.events")]
for e in station:
    errors = list(validator.iter_errors(e))
    if errors:
        sys.exit(f"FAIL: station: {errors[0].message}: {e}")
for port in ("sim1", "sim2"):
    mine = [e for e in station if e.get("port") == port]
    kinds = [e["event"] for e in mine]
    if kinds.count("begin") != 2 or kinds.count("end") != 2 or kinds[0] != "begin" or kinds[-1] != "end":
        sys.exit(f"FAIL: station: {port} does not tell two units from begin to end: {kinds}")
    if any(e["record"]["port"] != port or e["record"]["result"] != "success" for e in mine if e["event"] == "end"):
        sys.exit(f"FAIL: station: {port}'s records")
    second = kinds.index("begin", 1)
    if kinds[second - 1] != "end":
        sys.exit(f"FAIL: station: {port}'s second unit begins before the first ends")
if len(station) != sum(1 for e in station if e.get("port") in ("sim1", "sim2")):
    sys.exit("FAIL: station: an event names no port")
kinds = [e["event"] for e in up]
record = up[-1]["record"]
# The run read back from its events.
resends = [e for e in up if e["event"] == "resend"]
blocks = [e["block"] for e in up if e["event"] == "progress"]
phases = [e["phase"] for e in up if e["event"] == "phase"]
checks = [
    (record["result"] == "success" and record["verified"], "the end's record is no verified success"),
    (record["resends"] == len(resends), f"{len(resends)} resend events, the record counts {record['resends']}"),
    (record["reconnects"] == kinds.count("line-back") == kinds.count("line-lost") == 1, "not one lost and returned line"),
    (any(e["why"] == "line-back" and e["block"] == 700 for e in resends), "no resend of block 700 after the line came back"),
    (blocks == sorted(blocks) and blocks[0] == 1 and blocks[-1] == record["blocks"], f"progress out of order: {blocks[:3]}...{blocks[-3:]}"),
    (len(blocks) < record["blocks"] / 4, f"{len(blocks)} progress events for {record['blocks']} blocks: not a few a second"),
    (kinds.index("line-lost") < kinds.index("line-back") < kinds.index("resend"), "the line events out of order"),
    (phases[:6] == ["opening-port", "preparing", "waiting-for-unit", "erasing", "transferring", "closing"], f"phases: {phases}"),
    (up[0]["port"] == record["port"] and up[0]["input"] == record["input"], "begin names another port or input than the record"),
]
for ok, why in checks:
    if not ok:
        sys.exit("FAIL: upload: " + why)
print("events: %d upload events, %d progress, %d resend; check and factory streams valid" % (len(up), len(blocks), len(resends)))
PY
grep -q "^Result: success, verified: .*; resumed after the line was lost once$" "$work/up.err" ||
  show_fail "$work/up.err" "the result line is not on standard error"
echo PASS
