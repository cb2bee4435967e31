#!/usr/bin/env python3
"""A small name-list, picture and release server (standard library only).

Serves FOLDER under the paths the editor asks for:
  /downloads/files/quillon/NAME             -> FOLDER/NAME
  /downloads/files/quillon/icons/NAME       -> FOLDER/icons/NAME
  /downloads/download.php?file=quillon/NAME -> FOLDER/releases/NAME
  POST /downloads/files/quillon/adduids.php -> uploads: name lines are
      appended to FOLDER/consider_uids.txt (awaiting review); a picture of
      an uploaded zip that the server lacks goes into FOLDER/icons/ and its
      name, once, into icons.txt; one that would replace a picture already
      there is kept in FOLDER/consider_icons/ for review instead.

Tests switch a path's behaviour with --scenario PATH=KIND, KIND one of
200, 404, 500, drop, truncate, slow, oversize, drip[:SECONDS], stall-at[:FRACTION],
redirect[:URL], redirect307[:URL] and redirect-here:PATH (the same server).
Every request is logged as one JSON line (--log FILE). The server binds
127.0.0.1 unless --bind says otherwise, on a free port unless --port says
otherwise (printed as "PORT n" on the first line), and ends after
--lifetime seconds (0: runs until stopped).
"""
import argparse
import email.parser
import io
import json
import os
import posixpath
import sys
import threading
import time
import urllib.parse
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

BASE = "/downloads/files/quillon/"
RELEASE = "/downloads/download.php"
UPLOAD = BASE + "adduids.php"
MAX_UPLOAD = 64 * 1024 * 1024


def safe_name(name):
    return (name and len(name) <= 128 and not name.startswith(".") and ".." not in name
            and not any(c in name for c in "/\\:?#%") and all(ord(c) >= 32 for c in name))


def listed_names(path):
    """The names icons.txt lists, lower-cased."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return {line.strip().lower() for line in f if line.strip()}
    except FileNotFoundError:
        return set()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, status, **extra):
        entry = {"method": self.command, "path": self.path, "status": status,
                 "user_agent": self.headers.get("User-Agent", "")}
        entry.update(extra)
        with self.server.log_lock:
            if self.server.log_path:
                with open(self.server.log_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def scenario(self):
        path = urllib.parse.urlsplit(self.path).path
        return self.server.scenarios.get(self.path) or self.server.scenarios.get(path) or "200"

    def local_file(self):
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == RELEASE:
            query = urllib.parse.parse_qs(parts.query)
            wanted = query.get("file", [""])[0]
            if not wanted.startswith("quillon/") or not safe_name(wanted[len("quillon/"):]):
                return None
            return os.path.join(self.server.root, "releases", wanted[len("quillon/"):])
        path = urllib.parse.unquote(parts.path)
        if not path.startswith(BASE):
            return None
        rest = path[len(BASE):]
        segments = rest.split("/")
        if len(segments) == 2 and segments[0] == "icons" and safe_name(segments[1]):
            return os.path.join(self.server.root, "icons", segments[1])
        if len(segments) == 1 and safe_name(segments[0]):
            return os.path.join(self.server.root, segments[0])
        return None

    def send_body(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def apply_scenario(self, kind, body):
        """Sends the reply the scenario asks for; False when it is a plain 200."""
        if kind == "404" or kind == "500":
            self.send_body(int(kind), b"not here\n", "text/plain")
        elif kind == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
        elif kind == "truncate":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body) + 1000))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
        elif kind == "slow":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body) + 64))
            self.end_headers()
            try:
                for _ in range(64):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(1.0)
                self.wfile.write(body)
            except OSError:
                pass
        elif kind == "oversize":
            size = 300 * 1024 * 1024  # beyond every cap of the client
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"x" * 65536
            try:
                for _ in range(size // len(chunk)):
                    self.wfile.write(chunk)
            except OSError:
                pass
        elif kind.startswith("stall-at"):
            # A part of the body at once, then nothing for a long while.
            fraction = float(kind.partition(":")[2] or "0.5")
            cut = int(len(body) * fraction)
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body[:cut])
                self.wfile.flush()
                time.sleep(60)
                self.wfile.write(body[cut:])
            except OSError:
                pass
        elif kind.startswith("drip"):
            # One byte at a time, each just inside the inactivity limit.
            pause = float(kind.partition(":")[2] or "0.5")
            self.send_response(200)
            self.send_header("Content-Length", str(len(body) + 4096))
            self.end_headers()
            try:
                for _ in range(4096):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(pause)
                self.wfile.write(body)
            except OSError:
                pass
        elif kind.startswith("redirect"):
            name, _, target = kind.partition(":")
            if name == "redirect-here":
                target = "http://%s%s" % (self.headers.get("Host", ""), target)
            target = target or "http://127.0.0.2:9/elsewhere"
            self.send_response(307 if name == "redirect307" else 302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            return False
        return True

    def do_GET(self):
        kind = self.scenario()
        path = self.local_file()
        body = b""
        if path and os.path.isfile(path):
            with open(path, "rb") as f:
                body = f.read()
        self.record(kind if kind != "200" else (200 if path and os.path.isfile(path) else 404))
        if self.apply_scenario(kind, body):
            return
        if not path or not os.path.isfile(path):
            self.send_body(404, b"not found\n", "text/plain")
            return
        self.send_body(200, body)

    def do_POST(self):
        kind = self.scenario()
        length = int(self.headers.get("Content-Length", "0") or 0)
        if length > MAX_UPLOAD:
            self.record(413)
            self.send_body(413, b"too large\n", "text/plain")
            return
        data = self.rfile.read(length)
        if urllib.parse.urlsplit(self.path).path != UPLOAD:
            self.record(404)
            self.send_body(404, b"not found\n", "text/plain")
            return
        if self.apply_scenario(kind, b"ok\n"):
            self.record(kind)
            return
        ctype = self.headers.get("Content-Type", "")
        extra = {}
        with self.server.folder_lock:
            if ctype.startswith("application/x-www-form-urlencoded"):
                fields = urllib.parse.parse_qs(data.decode("utf-8"), keep_blank_values=True)
                text = fields.get("uids", [""])[0]
                lines = [line for line in text.split("\r\n") if line]
                extra["uids"] = lines
                extra["uids_text"] = text
                with open(os.path.join(self.server.root, "consider_uids.txt"), "a",
                          encoding="utf-8", newline="") as f:
                    for line in lines:
                        f.write(line + "\r\n")
            elif ctype.startswith("multipart/form-data"):
                message = email.parser.BytesParser().parsebytes(
                    b"Content-Type: " + ctype.encode("latin-1") + b"\r\n\r\n" + data)
                fields = {}
                for part in message.get_payload():
                    name = part.get_param("name", header="content-disposition")
                    fields[name] = (part.get_filename(), part.get_content_type(),
                                    part.get_payload(decode=True))
                extra["newicons"] = fields.get("newicons", (None, None, b""))[2].decode()
                filename, content_type, blob = fields.get("icons", (None, None, b""))
                extra["filename"] = filename
                extra["content_type"] = content_type
                names, review = [], []
                with zipfile.ZipFile(io.BytesIO(blob)) as z:
                    icons = os.path.join(self.server.root, "icons")
                    os.makedirs(icons, exist_ok=True)
                    listed = listed_names(os.path.join(icons, "icons.txt"))
                    for info in z.infolist():
                        names.append(info.filename)
                        if not safe_name(info.filename) or info.file_size > 2 * 1024 * 1024:
                            continue
                        if info.filename.lower() in listed:
                            # Nobody replaces a picture by name: it waits for review.
                            held = os.path.join(self.server.root, "consider_icons")
                            os.makedirs(held, exist_ok=True)
                            with open(os.path.join(held, info.filename), "wb") as f:
                                f.write(z.read(info))
                            review.append(info.filename)
                            continue
                        with open(os.path.join(icons, info.filename), "wb") as f:
                            f.write(z.read(info))
                        with open(os.path.join(icons, "icons.txt"), "a",
                                  encoding="utf-8", newline="") as f:
                            f.write(info.filename + "\r\n")
                        listed.add(info.filename.lower())
                extra["zip_entries"] = names
                extra["held_for_review"] = review
        self.record(200, **extra)
        self.send_body(200, b"ok\n", "text/plain")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--log", default="")
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--scenario", action="append", default=[])
    args = parser.parse_args()

    server = ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    server.root = os.path.abspath(args.root)
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.folder_lock = threading.Lock()
    server.scenarios = {}
    for s in args.scenario:
        path, _, kind = s.rpartition("=")
        server.scenarios[path] = kind
    print("PORT %d" % server.server_address[1], flush=True)
    if args.lifetime > 0:
        timer = threading.Timer(args.lifetime, lambda: os._exit(0))
        timer.daemon = True
        timer.start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
