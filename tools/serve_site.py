#!/usr/bin/python3
"""Serves the built site (dist/web) on 127.0.0.1, as a static host would.

    tools/serve_site.py FOLDER [PORT]

Only the files inside FOLDER are served (anything else is a 404, whatever the
path says), with their MIME types. A file's .br or .gz copy beside it, made by
tools/build-web.sh, is sent instead when the browser accepts that encoding; a
copy that leads out of the folder (a symlink) makes the file a 404. Every file
is resolved and checked inside the folder, opened only when it is a regular
file, and streamed from the disk by the kernel, never read whole.
Content-hashed names (name.0123456789ab.ext) may be kept for a year; every
other file is checked again on each visit. Port 0, or none with no free port
from 8000 up, takes any free port; the URL is printed once it listens.

One thread serves every connection. A connection that sends no request for
IDLE seconds, takes longer than that to send its request's headers, or takes
no part of a response for STALL seconds is closed; past MAX_CONNECTIONS at
once, a new connection is closed at once. SUNTAN_SERVE_IDLE and
SUNTAN_SERVE_STALL set the two times (seconds) for tests.
"""

import asyncio
import os
import re
import resource
import socket
import stat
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

IDLE = float(os.environ.get("SUNTAN_SERVE_IDLE", "15"))
STALL = float(os.environ.get("SUNTAN_SERVE_STALL", "15"))
MAX_CONNECTIONS = 4000
MOST_HEADER_BYTES = 16384
PIECE = 256 * 1024  # sent at a time, each within STALL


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


def inside(root, name):
    """The real path of `name` when it is a regular file inside `root`, else None."""
    real = os.path.realpath(name)
    if not real.startswith(root + os.sep):
        return None
    try:
        return real if stat.S_ISREG(os.stat(real).st_mode) else None
    except OSError:
        return None


def site_file(root, target):
    """The file a request target names, or None when it is not inside the site."""
    path = urllib.parse.unquote(urllib.parse.urlsplit(target).path)
    if "\0" in path or "\\" in path:
        return None
    parts = [p for p in path.split("/") if p]
    if any(p.startswith(".") for p in parts):
        return None
    name = os.path.join(root, *parts) if parts else root
    if os.path.isdir(name):
        name = os.path.join(name, "index.html")
    return inside(root, name)


def open_regular(name):
    """An open file object for `name` when it is still a regular file; else None."""
    try:
        fd = os.open(name, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return None
    if not stat.S_ISREG(os.fstat(fd).st_mode):
        os.close(fd)
        return None
    os.set_blocking(fd, True)
    return os.fdopen(fd, "rb")


class Site:
    def __init__(self, root):
        self.root = root
        self.connections = 0

    def choose(self, target, accept_encoding):
        """(status, file object or None, headers) for a GET of `target`."""
        name = site_file(self.root, target)
        extension = os.path.splitext(name)[1] if name else ""
        if not name or extension in (".br", ".gz"):
            return 404, None, {}
        wanted = accepted(accept_encoding)
        sent, encoding = name, None
        for coding, suffix in ENCODINGS:
            if coding not in wanted or not os.path.lexists(name + suffix):
                continue
            # A copy beside the file is opened too: it must lead nowhere else.
            copy = inside(self.root, name + suffix)
            if not copy:
                return 404, None, {}
            sent, encoding = copy, coding
            break
        f = open_regular(sent)
        if not f:
            return 404, None, {}
        headers = {
            "Content-Type": TYPES.get(extension, "application/octet-stream"),
            "Content-Length": str(os.fstat(f.fileno()).st_size),
            "Vary": "Accept-Encoding",
            "Cache-Control": "public, max-age=31536000, immutable"
            if HASHED.search(name) else "no-cache",
            "X-Content-Type-Options": "nosniff",
        }
        if encoding:
            headers["Content-Encoding"] = encoding
        return 200, f, headers

    async def serve(self, reader, writer):
        if self.connections >= MAX_CONNECTIONS:
            writer.transport.abort()
            return
        self.connections += 1
        try:
            while await self.answer(reader, writer):
                pass
        except (asyncio.TimeoutError, asyncio.IncompleteReadError, asyncio.LimitOverrunError,
                ConnectionError, OSError, ValueError):
            pass
        finally:
            self.connections -= 1
            writer.transport.abort()

    async def answer(self, reader, writer):
        """One request and its answer; False when the connection is to close."""
        head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), IDLE)
        lines = head.decode("latin-1").split("\r\n")
        request = lines[0].split(" ")
        if len(request) != 3 or not request[2].startswith("HTTP/1."):
            return False
        method, target, version = request
        headers = {}
        for line in lines[1:]:
            if ":" in line:
                key, value = line.split(":", 1)
                headers[key.strip().lower()] = value.strip()
        keep = version == "HTTP/1.1" and headers.get("connection", "").lower() != "close"
        if method not in ("GET", "HEAD") or "content-length" in headers \
                or "transfer-encoding" in headers:
            await self.send_plain(writer, 405, b"not allowed\n", method != "HEAD")
            return False
        status, f, fields = self.choose(target, headers.get("accept-encoding"))
        if status != 200:
            await self.send_plain(writer, status, b"not found\n", method == "GET")
            return keep
        with f:
            await self.send_head(writer, 200, "OK", fields, keep)
            if method == "GET":
                size = int(fields["Content-Length"])
                loop = asyncio.get_running_loop()
                offset = 0
                while offset < size:
                    count = min(PIECE, size - offset)
                    sent = await asyncio.wait_for(
                        loop.sendfile(writer.transport, f, offset, count), STALL)
                    if not sent:
                        return False
                    offset += sent
        return keep

    async def send_head(self, writer, status, reason, fields, keep):
        text = f"HTTP/1.1 {status} {reason}\r\n"
        for key, value in fields.items():
            text += f"{key}: {value}\r\n"
        text += "Connection: keep-alive\r\n" if keep else "Connection: close\r\n"
        writer.write((text + "\r\n").encode("latin-1"))
        await asyncio.wait_for(writer.drain(), STALL)

    async def send_plain(self, writer, status, body, with_body):
        fields = {"Content-Type": "text/plain; charset=utf-8",
                  "Content-Length": str(len(body)), "Cache-Control": "no-cache"}
        await self.send_head(writer, status, "Not Found" if status == 404 else "Not Allowed",
                             fields, True)
        if with_body:
            writer.write(body)
            await asyncio.wait_for(writer.drain(), STALL)


def free_port():
    for port in range(8000, 8100):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    return 0


async def run(root, port):
    site = Site(root)
    server = await asyncio.start_server(site.serve, "127.0.0.1", port, backlog=4096,
                                        limit=MOST_HEADER_BYTES)
    bound = server.sockets[0].getsockname()[1]
    print(f"Suntan in the browser: http://127.0.0.1:{bound}/  (Ctrl+C stops the server)",
          flush=True)
    async with server:
        await server.serve_forever()


def main():
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        sys.exit("usage: serve_site.py FOLDER [PORT]  (FOLDER holds the built site's index.html)")
    root = os.path.realpath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else free_port()
    # Room for every connection it keeps, within what the system allows.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = MAX_CONNECTIONS + 64
    if soft != resource.RLIM_INFINITY and soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE,
                           (want if hard == resource.RLIM_INFINITY else min(want, hard), hard))
    try:
        asyncio.run(run(root, port))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
