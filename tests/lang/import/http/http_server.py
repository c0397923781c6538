#!/usr/bin/env python3
"""A local HTTP server for the download tests: serves the files of one folder,
answers 404 for the others, and redirects /to-http, /to-file and /to-https.
Picks a free port on 127.0.0.1 and prints it on its first line. Given a
certificate and its key after the folder, it speaks HTTPS instead."""
import http.server
import os
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        port = self.server.server_address[1]
        targets = {
            "/to-http": "http://127.0.0.1:%d/hello.txt" % port,
            "/to-file": "file:///etc/hostname",
            "/to-https": "https://127.0.0.1:%d/hello.txt" % port,
        }
        if self.path in targets:
            self.send_response(302)
            self.send_header("Location", targets[self.path])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        super().do_GET()


os.chdir(sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
