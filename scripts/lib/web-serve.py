#!/usr/bin/python3
"""Serves the web build on loopback: the page, its script, wasm and data (precompressed .br or
.gz twins when the browser accepts them), and the site's settings.json. With --backend the
backend's API is served from the same origin (its requests are passed on unchanged), so the page
needs no cross-origin access. Prints the address when ready."""

import argparse
import http.client
import http.server
import json
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json; charset=utf-8",
}
PASSED_REQUEST_HEADERS = ("content-type", "x-zun-hash", "x-zun-player-hash")


def make_handler(root, settings, backend):
    backend_parts = urllib.parse.urlsplit(backend) if backend else None
    api_prefix = backend_parts.path.rstrip("/") + "/" if backend_parts else None

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            if os.environ.get("PAWPAIRS_WEB_LOG"):
                sys.stderr.write("web: " + fmt % args + "\n")

        def send_bytes(self, status, body, headers):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def is_api(self):
            return api_prefix is not None and self.path.startswith(api_prefix)

        def proxy(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else None
            headers = {k: v for k, v in self.headers.items() if k.lower() in PASSED_REQUEST_HEADERS}
            conn = http.client.HTTPConnection(backend_parts.hostname, backend_parts.port or 80, timeout=20)
            try:
                conn.request(self.command, self.path, body=body, headers=headers)
                answer = conn.getresponse()
                data = answer.read()
                passed = [(k, v) for k, v in answer.getheaders()
                          if k.lower() not in ("content-length", "connection", "transfer-encoding", "keep-alive")]
                self.send_bytes(answer.status, data, passed)
            except OSError as error:
                self.send_bytes(502, b'{"error":1,"message":"backend unreachable"}',
                                [("Content-Type", "application/json")])
                sys.stderr.write("web: backend unreachable: %s\n" % error)
            finally:
                conn.close()

        def static(self):
            path = urllib.parse.urlsplit(self.path).path
            if path == "/":
                path = "/index.html"
            if path == "/settings.json":
                return self.send_bytes(200, settings, [("Content-Type", TYPES[".json"]),
                                                       ("Cache-Control", "no-store")])
            name = os.path.normpath(path.lstrip("/"))
            full = os.path.join(root, name)
            if name.startswith("..") or os.path.isabs(name) or not os.path.isfile(full):
                return self.send_bytes(404, b"not found", [("Content-Type", "text/plain")])
            headers = [("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream")),
                       ("Cache-Control", "no-cache"), ("Vary", "Accept-Encoding"),
                       ("X-Content-Type-Options", "nosniff")]
            accepted = self.headers.get("Accept-Encoding", "")
            for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
                if encoding in accepted and os.path.isfile(full + suffix):
                    full += suffix
                    headers.append(("Content-Encoding", encoding))
                    break
            with open(full, "rb") as f:
                self.send_bytes(200, f.read(), headers)

        def do_GET(self):
            self.proxy() if self.is_api() else self.static()

        def do_HEAD(self):
            self.static()

        def do_POST(self):
            if self.is_api():
                self.proxy()
            else:
                self.send_bytes(405, b"", [])

        def do_OPTIONS(self):
            if self.is_api():
                self.proxy()
            else:
                self.send_bytes(405, b"", [])

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("root", help="the web build's output folder")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--settings", required=True, help="the build settings file to hand out")
    parser.add_argument("--backend", default="", help="the backend's API URL to serve from this origin")
    args = parser.parse_args()

    with open(args.settings, encoding="utf-8") as f:
        settings = json.load(f)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), None)
    origin = "http://127.0.0.1:%d" % server.server_address[1]
    if args.backend:
        # The page calls the API on its own origin, under the backend URL's path.
        settings["apiUrl"] = origin + urllib.parse.urlsplit(args.backend).path.rstrip("/")
    server.RequestHandlerClass = make_handler(args.root, json.dumps(settings, indent=2).encode(), args.backend)
    print("Paw Pairs in the browser: %s/" % origin, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
