#!/usr/bin/env bash
# docs/station-profile.schema.json holds to what the station reads: the demo line's profile (in
# the repository and beside its image), the profile with every key the tests read, and a few the
# station refuses, which the schema refuses too.
# Usage: station_profile_schema.sh SCHEMA PROFILE...
set -uo pipefail
python3 - "$@" <<'PY'
import json
import sys

from jsonschema import Draft202012Validator

schema = json.load(open(sys.argv[1]))
Draft202012Validator.check_schema(schema)
validator = Draft202012Validator(schema)
failed = False
for path in sys.argv[2:]:
    errors = list(validator.iter_errors(json.load(open(path))))
    for e in errors:
        print(f"FAIL: {path}: {e.message}", file=sys.stderr)
    failed = failed or bool(errors)
refused = {
    "unknown key": {"image": "fw.h86", "prots": ["COM3"]},
    "ports and simulate": {"ports": ["COM3"], "simulate": 2},
    "no port": {"ports": []},
    "a port twice": {"ports": ["COM3", "COM3"]},
    "count as text": {"count": "2"},
    "baud": {"baud": 9600},
    "unknown serials key": {"serials": {"ask_serial": True}},
    "asked and from a file": {"serials": {"ask": True, "file": "sn.txt"}},
    "digest without image": {"image_sha256": "0" * 64},
    "short digest": {"image": "fw.h86", "image_sha256": "e30ceb"},
}
for name, profile in refused.items():
    if validator.is_valid(profile):
        print(f"FAIL: the schema takes a profile the station refuses: {name}", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
PY
