#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the platform library's tests.

It prints its port on the first line of standard output, then takes one
command per line on standard input and answers each with lines ending in
"DONE":
  answer PATH FORM...   scripted answers for POSTs to PATH, used in turn (the
                        last one repeats); FORM is STATUS, STATUS:BODY-HEX,
                        STATUS:BODY-HEX:LOCATION, hang:SECONDS (answers
                        nothing for that long), delay:SECONDS/FORM (the
                        form, after a pause), or bulk:STATUS:BYTES:HEX and
                        stream:STATUS:BYTES:HEX (a body of BYTES bytes, the
                        HEX bytes over and over, sent in pieces: bulk with
                        its Content-Length, stream without one, ending with
                        the connection)
  requests              every request so far: "REQUEST method path", one
                        "H name: value" per header, "B body-hex", "END"
  clear                 forgets the requests
It stops when standard input ends. Paths without answers get 404.
"""
import http.server
import sys
import threading
import time

lock = threading.Lock()
answers = {}
requests = []


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        with lock:
            requests.append((self.command, self.path, list(self.headers.items()), body))
            script = answers.get(self.path, [])
            form = script.pop(0) if len(script) > 1 else (script[0] if script else "404")
        if form.startswith("delay:"):
            seconds, form = form[6:].split("/", 1)
            time.sleep(float(seconds))
        if form.startswith("hang:"):
            time.sleep(float(form[5:]))
            self.close_connection = True
            return
        if form.startswith("bulk:") or form.startswith("stream:"):
            self.send_bulk(form)
            return
        parts = form.split(":")
        status = int(parts[0])
        payload = bytes.fromhex(parts[1]) if len(parts) > 1 else b""
        self.send_response(status)
        if len(parts) > 2:
            self.send_header("Location", bytes.fromhex(parts[2]).decode())
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    do_GET = do_POST

    def send_bulk(self, form):
        kind, status, size, pattern = form.split(":")
        size = int(size)
        piece = bytes.fromhex(pattern) * max(1, (1 << 16) // max(1, len(pattern) // 2))
        self.send_response(int(status))
        if kind == "bulk":
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        sent = 0
        try:
            while sent < size:
                chunk = piece[: size - sent]
                self.wfile.write(chunk)
                sent += len(chunk)
        except (BrokenPipeError, ConnectionResetError):
            # The client stopped reading: what a capped reader does.
            self.close_connection = True


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        with lock:
            if words[0] == "answer":
                answers[words[1]] = words[2:]
            elif words[0] == "requests":
                for method, path, headers, body in requests:
                    print("REQUEST", method, path)
                    for name, value in headers:
                        print("H %s: %s" % (name, value))
                    print("B", body.hex())
                    print("END")
            elif words[0] == "clear":
                requests.clear()
        print("DONE", flush=True)
    server.server_close()


if __name__ == "__main__":
    main()
