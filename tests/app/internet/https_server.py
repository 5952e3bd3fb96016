"""A small https server for the Internet tests, on 127.0.0.1 and a free port.

Usage: https_server.py ROOT CERT KEY. Prints the port, then serves until its standard
input closes (the test that started it ended). GET serves ROOT's files; the first path
segment may choose how:
  /nolength/F  without Content-Length (the end of the connection ends the body)
  /chunked/F   chunked transfer encoding
  /short/F     announces more bytes than it sends, then closes
  /slow/F      1 KB every 50 ms
  /auth/F      401 with a login request
  /hold/F      as F itself, once ROOT/release exists (the test lets the request go)
anything else serves the path as it stands (404 with an error page when it is missing).
POST stores the Content-Type and the body in ROOT/posted.txt and answers ROOT/reply.html,
after the seconds ROOT/reply-delay.txt holds when there is one.
"""
import http.server
import os
import ssl
import sys
import threading
import time

root, cert, key = (os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3])
MODES = ('nolength', 'chunked', 'short', 'slow', 'auth', 'hold')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def file_of(self, name):
        path = os.path.realpath(os.path.join(root, name))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        with open(path, 'rb') as f:
            return f.read()

    def do_GET(self):
        parts = self.path.lstrip('/').split('/', 1)
        mode, name = (parts[0], parts[1]) if len(parts) == 2 and parts[0] in MODES else ('', self.path.lstrip('/'))
        if mode == 'auth':
            self.send_response(401)
            self.send_header('WWW-Authenticate', 'Basic realm="updates"')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        while mode == 'hold' and not os.path.exists(os.path.join(root, 'release')):
            time.sleep(0.02)
        data = self.file_of(name)
        if data is None:
            self.send_error(404)
            return
        self.send_response(200)
        if mode == 'nolength':
            self.send_header('Connection', 'close')
            self.end_headers()
            self.wfile.write(data)
            self.close_connection = True
        elif mode == 'chunked':
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            for at in range(0, len(data), 100):
                piece = data[at:at + 100]
                self.wfile.write(b'%x\r\n%s\r\n' % (len(piece), piece))
            self.wfile.write(b'0\r\n\r\n')
        elif mode == 'short':
            self.send_header('Content-Length', str(len(data) + 100))
            self.send_header('Connection', 'close')
            self.end_headers()
            self.wfile.write(data)
            self.close_connection = True
        elif mode == 'slow':
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            try:
                for at in range(0, len(data), 1024):
                    self.wfile.write(data[at:at + 1024])
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                self.close_connection = True
        else:
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        with open(os.path.join(root, 'posted.txt'), 'wb') as f:
            f.write(self.headers.get('Content-Type', '').encode() + b'\n' + body)
        reply = self.file_of('reply.html') or b''
        delay = self.file_of('reply-delay.txt')
        if delay:
            time.sleep(float(delay))
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def finish_request(self, request, client_address):
        # The handshake runs on the request's own thread, so a slow client holds up no other.
        try:
            request = context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        self.RequestHandlerClass(request, client_address, self)
        request.close()

    def handle_error(self, request, client_address):
        pass  # a client that hung up (the connection check, a cancelled download)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = Server(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()  # until the test goes away
server.shutdown()
