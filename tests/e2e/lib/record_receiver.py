#!/usr/bin/env python3
"""An HTTP receiver of records on 127.0.0.1, for the forwarding tests.

record_receiver.py DIR: listens on a free port (written to DIR/port), keeps each record once by
its Idempotency-Key (DIR/records.jsonl, in order of arrival) and counts every request
(DIR/requests). What it does with the next requests is read from DIR/plan at each request, one
word a line, the first line taken and removed: ok, 500 (answers 500 and keeps nothing), hang
(reads the request and never answers), drop (keeps the record, then closes without an answer:
the answer is lost after the insert). No plan: ok.
"""
import http.server
import json
import os
import socketserver
import sys
import threading
import time

work = sys.argv[1]
lock = threading.Lock()
seen = set()


def next_step():
    path = os.path.join(work, "plan")
    try:
        with open(path) as f:
            lines = f.read().split()
    except FileNotFoundError:
        return "ok"
    if not lines:
        return "ok"
    with open(path, "w") as f:
        f.write("\n".join(lines[1:]))
    return lines[0]


class Receiver(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        key = self.headers.get("Idempotency-Key", "")
        with lock:
            with open(os.path.join(work, "requests"), "a") as f:
                f.write(key + "\n")
            step = next_step()
        if step == "hang":
            time.sleep(3600)
            return
        if step == "500":
            self.send_response(500)
            self.end_headers()
            return
        json.loads(body)  # a record is JSON; anything else fails the handler
        with lock:
            if key and key not in seen:
                seen.add(key)
                with open(os.path.join(work, "records.jsonl"), "ab") as f:
                    f.write(body + b"\n")
        if step == "drop":
            self.connection.close()
            return
        self.send_response(201)
        self.end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Receiver)
with open(os.path.join(work, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(work, "port.tmp"), os.path.join(work, "port"))
server.serve_forever()
