#!/usr/bin/env python3
"""What keyed requests leave in velmor-service's idempotency store, and what the card gateway tells a
stranger. Starts the service (with demo data, in a temporary folder, loopback only) and prints:
  - the store's size (table and indexes, from SQLite's dbstat) and rows after SAVES saves of a 100 KB
    note by the demo account, each with a fresh Idempotency-Key (default 1,000; goal: under 1 MB);
  - the store's size before and after KEYLESS session-less POST /notes with fresh keys from
    127.0.0.2 (default 20,000; goal: no growth);
  - the card route's answers to a stranger at 127.0.0.2 for a known and an unknown billing e-mail,
    side by side: status, body and the median time of RUNS requests each (default 50), alternated.
Usage: bench/service/strangers.py [BUILD_DIR] [SAVES] [KEYLESS] [RUNS]"""
import http.client
import json
import os
import re
import sqlite3
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
saves = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
keyless = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 50
api = "/api/mobile/api.php"


def start(data):
    env = dict(os.environ, VELMOR_SERVICE_QUIET="1", VELMOR_PAYMENTS_PER_CLIENT="100000",
               VELMOR_CARD_PAYMENTS_PER_ACCOUNT="100000", VELMOR_CARD_PAYMENTS_PER_CLIENT="100000")
    log = open(os.path.join(data, "service.log"), "w")
    process = subprocess.Popen([os.path.join(build, "service", "velmor-service"), "--data",
                                os.path.join(data, "data"), "--port", "0", "--seed-demo"],
                               stdout=log, stderr=subprocess.STDOUT, env=env)
    for _ in range(200):
        with open(os.path.join(data, "service.log")) as f:
            found = re.search(r"https://127\.0\.0\.1:(\d+)", f.read())
        if found:
            return process, int(found.group(1))
        time.sleep(0.05)
    process.kill()
    sys.exit("the service did not start")


class Connection:
    """One keep-alive HTTPS connection from a chosen loopback address, the certificate verified."""

    def __init__(self, port, ca, source="127.0.0.1"):
        self.context = ssl.create_default_context(cafile=ca)
        self.port, self.source = port, source
        self.cookie = None
        self.open()

    def open(self):
        self.conn = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.context,
                                                source_address=(self.source, 0), timeout=30)

    def send(self, method, path, body=None, key=None):
        headers = {"Content-Type": "application/json"}
        if self.cookie:
            headers["Cookie"] = self.cookie
        if key:
            headers["Idempotency-Key"] = key
        data = json.dumps(body).encode() if body is not None else b""
        for attempt in (0, 1):
            try:
                self.conn.request(method, path, body=data, headers=headers)
                response = self.conn.getresponse()
                return response.status, response.read(), response.getheader("Set-Cookie")
            except (http.client.HTTPException, OSError):
                self.conn.close()
                self.open()
                if attempt:
                    raise


def store_size(db):
    with sqlite3.connect(db) as c:
        c.execute("PRAGMA wal_checkpoint(PASSIVE)")
        pages = c.execute("SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE name = 'idempotency_keys' "
                          "OR name IN (SELECT name FROM sqlite_master WHERE tbl_name = 'idempotency_keys')"
                          ).fetchone()[0]
        rows, payload = c.execute("SELECT COUNT(*), COALESCE(SUM(length(body)), 0) FROM idempotency_keys").fetchone()
    return pages, rows, payload


def kb(n):
    return f"{n / 1024:,.1f} KB"


def main():
    with tempfile.TemporaryDirectory() as work:
        process, port = start(work)
        try:
            ca = os.path.join(work, "data", "ca.pem")
            db = os.path.join(work, "data", "velmor.db")
            owner = Connection(port, ca)
            status, _, cookie = owner.send("POST", api + "/auth/login",
                                           {"username": "demo", "password": "Velmor2026!"})
            owner.cookie = cookie.split(";")[0]
            created = json.loads(owner.send("POST", api + "/notes", {"title": "", "content": "<p>b</p>"})[1])
            note = created["data"]["note"]["id"]
            before = store_size(db)
            text = "<p>" + "x" * (100 * 1024) + "</p>"
            for i in range(saves):
                status, _, _ = owner.send("PUT", f"{api}/notes/{note}",
                                          {"title": f"Kayıt {i}", "content": text, "tags": "",
                                           "category_id": None, "is_pinned": False}, str(uuid.uuid4()))
                assert status == 200, status
            after = store_size(db)
            print(f"{saves} saves of a 100 KB note: store {kb(before[0])} -> {kb(after[0])} "
                  f"({after[1]} rows, {after[2]} bytes of kept bodies)")

            stranger = Connection(port, ca, "127.0.0.2")
            before = store_size(db)
            statuses = {}
            for i in range(keyless):
                status, _, _ = stranger.send("POST", api + "/notes", {"title": "", "content": "x"},
                                             str(uuid.uuid4()))
                statuses[status] = statuses.get(status, 0) + 1
            after = store_size(db)
            print(f"{keyless} session-less keyed POST /notes from 127.0.0.2 (statuses {statuses}): "
                  f"store {kb(before[0])} ({before[1]} rows) -> {kb(after[0])} ({after[1]} rows)")

            times = {"known": [], "unknown": []}
            answers = {}
            for i in range(runs):
                for kind, email in (("known", "demo@velmor.local"), ("unknown", "kimse@example.org")):
                    started = time.perf_counter()
                    status, body, _ = stranger.send("POST", api + "/payment/create",
                                                    {"plan_id": 3, "payment_method": "paytr",
                                                     "billing_name": "Yabancı", "billing_email": email,
                                                     "billing_phone": "05000000000" if i % 2 else "05551112233"})
                    times[kind].append(time.perf_counter() - started)
                    answers.setdefault(kind, set()).add((status, body))
            for kind in ("known", "unknown"):
                shown = sorted(answers[kind])
                print(f"card, {kind} e-mail: {len(shown)} distinct answer(s); median "
                      f"{statistics.median(times[kind]) * 1000:.2f} ms of {runs}")
                for status, body in shown:
                    print(f"  {status} {body.decode()}")
            print("answers identical:", answers["known"] == answers["unknown"])
        finally:
            process.terminate()
            process.wait()


main()
