#!/usr/bin/env python3
"""Validates every unit record under the given files and folders against docs/record.schema.json.

A record is a line holding a JSON object with "program", "kind" and "result" (record files,
--json output, hook input saved by a test). Lines that are no JSON (a line cut by a kill, a
test's own text) are not records. Within one file no record_id may repeat.
Usage: check_records.py SCHEMA PATH...; exit status 1 on the first file with a bad record.
"""
import json
import os
import sys

from jsonschema import Draft202012Validator

MAX_BYTES = 64 * 1024 * 1024


def records_in(path):
    try:
        if not os.path.isfile(path) or os.path.islink(path) or os.path.getsize(path) > MAX_BYTES:
            return
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return
    for number, raw in enumerate(data.split(b"\n"), 1):
        raw = raw.strip()
        if not raw.startswith(b"{"):
            continue
        try:
            value = json.loads(raw.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            continue
        if isinstance(value, dict) and {"program", "kind", "result"} <= value.keys():
            yield number, value


def files_under(paths):
    for path in paths:
        if os.path.isdir(path) and not os.path.islink(path):
            for folder, _, names in os.walk(path):
                for name in sorted(names):
                    yield os.path.join(folder, name)
        else:
            yield path


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    bad = 0
    for path in files_under(sys.argv[2:]):
        seen = {}
        for number, record in records_in(path):
            for error in validator.iter_errors(record):
                where = "/".join(str(p) for p in error.absolute_path) or "(the record)"
                print(f"{path}:{number}: {where}: {error.message}", file=sys.stderr)
                bad += 1
            rid = record.get("record_id")
            if isinstance(rid, str):
                if rid in seen:
                    print(f"{path}:{number}: record_id {rid} repeats line {seen[rid]}", file=sys.stderr)
                    bad += 1
                seen.setdefault(rid, number)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
