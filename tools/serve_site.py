#!/usr/bin/python3
"""Serves the built site (dist/web) on 127.0.0.1, as a static host would.

    tools/serve_site.py FOLDER [PORT]

Only the files inside FOLDER are served (anything else is a 404, whatever the
path says), with their MIME types. A file's .br or .gz copy beside it, made by
tools/build-web.sh, is sent instead when the browser accepts that encoding.
Content-hashed names (name.0123456789ab.ext) may be kept for a year; every
other file is checked again on each visit. Port 0, or none with no free port
from 8000 up, takes any free port; the URL is printed once it listens.
"""

import http.server
import os
import re
import socket
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm", ".data": "application/octet-stream",
    ".svg": "image/svg+xml", ".png": "image/png", ".webmanifest": "application/manifest+json",
    ".json": "application/json", ".txt": "text/plain; charset=utf-8",
}
HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z0-9]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings the Accept-Encoding header allows (q=0 refuses one)."""
    names = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        q = next((f[2:] for f in fields[1:] if f.startswith("q=")), "1")
        try:
            if fields[0] and float(q) > 0:
                names.add(fields[0].lower())
        except ValueError:
            pass
    return names


class SiteHandler(http.server.BaseHTTPRequestHandler):
    root = "."
    protocol_version = "HTTP/1.1"

    def site_file(self):
        """The file a request names, or None when it is not inside the site."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in path or "\\" in path:
            return None
        parts = [p for p in path.split("/") if p]
        if any(p.startswith(".") for p in parts):
            return None
        name = os.path.join(self.root, *parts) if parts else self.root
        if os.path.isdir(name):
            name = os.path.join(name, "index.html")
        real = os.path.realpath(name)
        if not real.startswith(self.root + os.sep) or not os.path.isfile(real):
            return None
        return real

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        name = self.site_file()
        extension = os.path.splitext(name)[1] if name else ""
        if not name or extension in (".br", ".gz"):
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", "10")
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if body:
                self.wfile.write(b"not found\n")
            return
        sent, encoding = name, None
        wanted = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix in ENCODINGS:
            if coding in wanted and os.path.isfile(name + suffix):
                sent, encoding = name + suffix, coding
                break
        with open(sent, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "public, max-age=31536000, immutable"
                         if HASHED.search(name) else "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            self.wfile.write(data)

    def log_message(self, format, *args):
        if os.environ.get("SUNTAN_SERVE_LOG"):
            super().log_message(format, *args)


def free_port():
    for port in range(8000, 8100):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    return 0


def main():
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        sys.exit("usage: serve_site.py FOLDER [PORT]  (FOLDER holds the built site's index.html)")
    SiteHandler.root = os.path.realpath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else free_port()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), SiteHandler)
    print(f"Suntan in the browser: http://127.0.0.1:{server.server_address[1]}/  "
          "(Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
