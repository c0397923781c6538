#!/usr/bin/env python3
"""A local HTTP server for the download tests: serves the files of one folder,
answers 404 for the others, and redirects /to-http, /to-file and /to-https.
Picks a free port on 127.0.0.1 and prints it on its first line."""
import http.server
import os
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
print(server.server_address[1], flush=True)
server.serve_forever()
