#!/usr/bin/python3
"""Counting HTTP proxy of the sync benchmark: proxy.py LISTEN_PORT SERVER_PORT LOG [REFUSE_FLAG]

Forwards every request to the server on 127.0.0.1:SERVER_PORT and appends one line a request
("METHOD path") to LOG, so both clients' requests are counted the same way. While the file
REFUSE_FLAG exists, a sync-collection REPORT is answered 501, which sends a client to the
listing by ETags.
"""
import http.client
import http.server
import os
import sys
import threading

listen_port, server_port, log_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
refuse_flag = sys.argv[4] if len(sys.argv) > 4 else None
log_lock = threading.Lock()
local = threading.local()


class Forward(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_one(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with log_lock, open(log_path, "a") as log:
            log.write(f"{self.command} {self.path}\n")
        if (refuse_flag and os.path.exists(refuse_flag) and self.command == "REPORT"
                and b"sync-collection" in body):
            self.send_response(501)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if getattr(local, "conn", None) is None:
            local.conn = http.client.HTTPConnection("127.0.0.1", server_port, timeout=600)
        headers = {k: v for k, v in self.headers.items() if k.lower() != "connection"}
        try:
            local.conn.request(self.command, self.path, body=body, headers=headers)
            answer = local.conn.getresponse()
        except (http.client.HTTPException, OSError):
            local.conn = http.client.HTTPConnection("127.0.0.1", server_port, timeout=600)
            local.conn.request(self.command, self.path, body=body, headers=headers)
            answer = local.conn.getresponse()
        data = answer.read()
        self.send_response(answer.status, answer.reason)
        for k, v in answer.getheaders():
            if k.lower() not in ("transfer-encoding", "connection", "content-length"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_MKCALENDAR = do_OPTIONS = \
        do_HEAD = do_POST = do_PROPPATCH = handle_one


server = http.server.ThreadingHTTPServer(("127.0.0.1", listen_port), Forward)
server.daemon_threads = True
server.serve_forever()
