#!/usr/bin/python3
"""The site server serves only the site, streams, and keeps up under clients
that never read. Loopback only; every wait is bounded, and the server it
starts is stopped whatever happens.

    serve_site_test.py SERVE_SITE_PY
"""

import http.client
import os
import resource
import socket
import subprocess
import sys
import tempfile
import time

CLIENTS = 2000
MOST_RSS_KB = 100 * 1024
ANSWER_SECONDS = 0.1
STALL_SECONDS = 3

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def get(port, path, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        connection.request("GET", path, headers=headers or {})
        response = connection.getresponse()
        return response.status, response.read(), dict(response.getheaders())
    finally:
        connection.close()


def rss_kb(pid):
    """Resident and peak resident memory of `pid`, in kilobytes."""
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            fields[key] = value
    return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])


def make_site(folder, outside):
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("<html>site</html>\n")
    with open(os.path.join(folder, "sw.js"), "w") as f:
        f.write("self.site = 1;\n")
    with open(os.path.join(folder, "app.js"), "w") as f:
        f.write("plain\n")
    with open(os.path.join(folder, "app.js.gz"), "wb") as f:
        f.write(b"gzipped")
    with open(os.path.join(folder, "big.data"), "wb") as f:
        f.write(os.urandom(2 << 20))
    # Beside site files, leading out of the site.
    os.symlink(outside, os.path.join(folder, "sw.js.gz"))
    os.symlink(outside, os.path.join(folder, "index.html.br"))
    os.symlink(outside, os.path.join(folder, "passwd.txt"))
    os.mkfifo(os.path.join(folder, "pipe.txt"))


def main():
    server_script = sys.argv[1]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    need = CLIENTS + 200
    if soft < need:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(need, hard), hard))
    with tempfile.TemporaryDirectory() as base:
        site = os.path.join(base, "site")
        os.mkdir(site)
        outside = os.path.join(base, "secret.txt")
        with open(outside, "w") as f:
            f.write("SECRET\n")
        make_site(site, outside)
        env = dict(os.environ, SUNTAN_SERVE_IDLE="1", SUNTAN_SERVE_STALL=str(STALL_SECONDS))
        server = subprocess.Popen([sys.executable, server_script, site, "0"],
                                  stdout=subprocess.PIPE, text=True, env=env)
        try:
            line = server.stdout.readline()
            port = int(line.split("http://127.0.0.1:")[1].split("/")[0])
            run(port, server.pid)
        finally:
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
    if failures:
        sys.exit(f"{len(failures)} failed")


def run(port, pid):
    # Only the site, compressed copies included.
    status, body, _ = get(port, "/sw.js", {"Accept-Encoding": "gzip"})
    check(status == 404 and b"SECRET" not in body, "a gzip copy leading out of the site: 404")
    status, body, _ = get(port, "/", {"Accept-Encoding": "br"})
    check(status == 404 and b"SECRET" not in body, "a brotli copy leading out of the site: 404")
    status, body, _ = get(port, "/sw.js")
    check(status == 200 and body == b"self.site = 1;\n", "the file itself, with no encoding asked")
    status, body, fields = get(port, "/app.js", {"Accept-Encoding": "gzip, br;q=0"})
    check(status == 200 and body == b"gzipped" and fields.get("Content-Encoding") == "gzip",
          "a copy inside the site is sent for the encoding asked")
    for path in ("/passwd.txt", "/pipe.txt", "/../secret.txt", "/%2e%2e/secret.txt",
                 "/app.js.gz", "/.hidden"):
        status, body, _ = get(port, path)
        check(status == 404 and b"SECRET" not in body, f"{path}: 404")
    status, body, _ = get(port, "/big.data")
    check(status == 200 and len(body) == 2 << 20, "a file larger than a piece arrives whole")

    # An idle connection is closed by the server, a bounded wait.
    idle = socket.create_connection(("127.0.0.1", port), timeout=10)
    start = time.monotonic()
    closed = idle.recv(1) == b""
    check(closed and time.monotonic() - start < 8, "an idle connection is closed")
    idle.close()

    # Clients that ask for a large file and never read.
    hogs = []
    try:
        for _ in range(CLIENTS):
            s = socket.socket()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.settimeout(10)
            s.connect(("127.0.0.1", port))
            s.sendall(b"GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n")
            hogs.append(s)
        time.sleep(0.5)  # the server takes them all in
        best = None
        for _ in range(5):
            start = time.monotonic()
            status, body, _ = get(port, "/index.html")
            took = time.monotonic() - start
            best = took if best is None else min(best, took)
            if status != 200:
                break
        check(status == 200, f"answers beside {CLIENTS} clients that never read")
        check(best < ANSWER_SECONDS,
              f"within {ANSWER_SECONDS * 1000:.0f} ms (best of 5: {best * 1000:.1f} ms)")
        rss, peak = rss_kb(pid)
        check(peak < MOST_RSS_KB, f"server memory with them: {rss / 1024:.1f} MB resident, "
              f"{peak / 1024:.1f} MB at most (under {MOST_RSS_KB // 1024} MB)")
        # Past the stall time the server has dropped them: what a hog reads now
        # ends short of the file.
        time.sleep(STALL_SECONDS + 1.5)
        dropped = 0
        for s in hogs[:20]:
            s.settimeout(2)
            got, ended = 0, False
            try:
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        ended = True
                        break
                    got += len(chunk)
            except ConnectionError:
                ended = True
            except socket.timeout:
                pass
            dropped += 1 if ended and got < 2 << 20 else 0
        check(dropped == 20, f"clients that never read are dropped ({dropped} of 20)")
    finally:
        for s in hogs:
            s.close()


if __name__ == "__main__":
    main()
