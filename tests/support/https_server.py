#!/usr/bin/env python3
"""A small HTTPS server for the tests, bound to 127.0.0.1 on a free port.

It makes a throw-away certificate authority and a server certificate for the given names in its
work folder (once), serves the answers of a JSON route table that the tests rewrite while it runs,
logs every request target, and writes its port to a file when it is ready.

Route table: {"/path?query": {"status": 200, "body_file": "...", "body": "...",
              "hang": false, "no_length": false, "location": "...", "trickle_ms": 0}}
"""
import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time

HANG_LIMIT_SECONDS = 60


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(work, names):
    ca_key, ca_cert = os.path.join(work, "ca.key"), os.path.join(work, "ca.pem")
    key, csr, cert = (os.path.join(work, n) for n in ("server.key", "server.csr", "server.pem"))
    if os.path.exists(cert):
        return cert, key
    # Elliptic-curve keys: quick to make, so every test process can have its own authority.
    run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=Kestrin test CA", "-keyout", ca_key, "-out", ca_cert,
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-subj", "/CN=" + names[0],
         "-keyout", key, "-out", csr])
    san = ",".join(["DNS:" + n for n in names] + ["DNS:localhost", "IP:127.0.0.1"])
    ext = os.path.join(work, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
         "-days", "2", "-extfile", ext, "-out", cert])
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        try:
            self.request.do_handshake()
        except (OSError, ValueError):
            # An untrusting client hangs up here; the handler then finds the stream closed.
            pass
        super().setup()

    def handle(self):
        try:
            super().handle()
        except (OSError, ValueError):
            pass

    def do_GET(self):
        server = self.server
        with server.log_lock:
            with open(server.log_path, "a") as log:
                log.write(self.path + "\n")
        try:
            with open(server.routes_path) as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.path)
        if route is None:
            route = {"status": 404, "body": "not found"}
        if route.get("hang"):
            deadline = time.monotonic() + HANG_LIMIT_SECONDS
            while time.monotonic() < deadline and not server.stopping:
                time.sleep(0.05)
            return
        body = route.get("body", "").encode("utf-8")
        if "body_file" in route:
            with open(route["body_file"], "rb") as f:
                body = f.read()
        self.send_response(int(route.get("status", 200)))
        if "location" in route:
            self.send_header("Location", route["location"])
        if route.get("no_length"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            trickle = int(route.get("trickle_ms", 0))
            if trickle > 0:
                # A byte at a time, as a server holding a client with the least it can send.
                for i in range(len(body)):
                    if server.stopping:
                        break
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(trickle / 1000.0)
            else:
                self.wfile.write(body)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--names", required=True, help="comma-separated host names for the certificate")
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    args = parser.parse_args()

    cert, key = make_certificates(args.work, args.names.split(","))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.stopping = False
    server.routes_path = args.routes
    server.log_path = args.log
    server.log_lock = threading.Lock()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake happens in each request's own thread, so a slow client holds up no other.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    # Never outlive the test process that started us.
    parent = os.getppid()

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()

    temp = args.port_file + ".tmp"
    with open(temp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(temp, args.port_file)
    try:
        server.serve_forever(poll_interval=0.1)
    finally:
        server.stopping = True


if __name__ == "__main__":
    sys.exit(main())
