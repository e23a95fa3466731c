#!/usr/bin/env python3
"""Held connections against velmor-service: for each kind (idle keep-alive, headers a byte at a time,
a slow upload) and each count, hold that many connections from 127.0.0.1 and time a normal request on
a new connection. Prints the largest count per kind whose normal request is answered within 1 s.
Usage: held.py ORIGIN CA_FILE [COUNTS...]"""
import socket
import ssl
import sys
import threading
import time

origin, ca = sys.argv[1], sys.argv[2]
counts = [int(c) for c in sys.argv[3:]] or [64, 128, 256, 512, 768, 1024]
host, port = origin.split("//")[1].split(":")
port = int(port)
context = ssl.create_default_context(cafile=ca)


def connect():
    raw = socket.create_connection((host, port), timeout=10)
    return context.wrap_socket(raw, server_hostname=host)


def normal_request():
    start = time.monotonic()
    try:
        s = connect()
        s.settimeout(5)
        s.sendall(b"GET /api/mobile/api.php/plans HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        answer = s.recv(64)
        s.close()
        ok = answer.startswith(b"HTTP/1.1 200")
    except OSError:
        ok = False
    return ok, time.monotonic() - start


def hold(kind, n):
    sockets = []
    for _ in range(n):
        try:
            s = connect()
        except OSError:
            continue
        try:
            if kind == "idle":
                s.sendall(b"GET /api/mobile/api.php/plans HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                s.recv(65536)
            elif kind == "slowloris":
                s.sendall(b"GET /api/mobile/api.php/plans HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: ")
            else:
                s.sendall(b"POST /api/mobile/api.php/notes/1/attachments HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          b"Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000000\r\n\r\n--b\r\n")
        except OSError:
            s.close()
            continue
        sockets.append(s)
    return sockets


def trickle(sockets, stop):
    while not stop.is_set():
        for s in sockets:
            try:
                s.sendall(b"a")
            except OSError:
                pass
        stop.wait(0.5)


for kind in ("idle", "slowloris", "upload"):
    best = 0
    for n in counts:
        sockets = hold(kind, n)
        stop = threading.Event()
        feeder = threading.Thread(target=trickle, args=(sockets, stop)) if kind != "idle" else None
        if feeder:
            feeder.start()
        time.sleep(0.5)
        ok, seconds = normal_request()
        stop.set()
        if feeder:
            feeder.join()
        for s in sockets:
            s.close()
        print(f"{kind:9} held {len(sockets):5} of {n:5}: normal request {'answered' if ok else 'NOT answered'} in {seconds * 1000:.0f} ms", flush=True)
        if ok and seconds < 1:
            best = n
        time.sleep(1)
    print(f"{kind:9} largest held count answered within 1 s: {best}", flush=True)
