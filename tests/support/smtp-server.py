# A real SMTP server for the mail tests, on 127.0.0.1 only. Four listeners share one
# recording handler:
#   starttls  STARTTLS required, AUTH accepted only after it
#   tls       TLS from the first byte
#   plain     no TLS, AUTH accepted in the clear
#   paused    as plain, but keeps the message and then waits the seconds written in
#             FOLDER/pause (none when missing) before it answers the data
# Every listener refuses a recipient whose mailbox is "nobody" with "550 5.1.1 no such user".
# Usage: smtp-server.py FOLDER CERT KEY USER PASSWORD
# Prints "ready STARTTLS_PORT TLS_PORT PLAIN_PORT PAUSED_PORT" when listening, and runs until its
# standard input closes. Each message arrives as FOLDER/NNN.eml (the DATA bytes as
# received) with FOLDER/NNN.env (the listener, MAIL FROM, then one RCPT TO a line);
# FOLDER/events.log gets "connect LISTENER" and "auth LISTENER tls=0|1 ok=0|1" lines.
import asyncio
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

folder, cert, key, user, password = sys.argv[1:6]
lock = threading.Lock()
counter = [0]
# Starting a listener connects to it once to see it answer; that is no client.
started = threading.Event()


def event(line):
    with lock:
        with open(os.path.join(folder, 'events.log'), 'a') as f:
            f.write(line + '\n')


def uses_tls(server):
    return server._tls_protocol is not None or server.transport.get_extra_info('ssl_object') is not None


class Keep:
    def __init__(self, name):
        self.name = name

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split('@')[0].lower() == 'nobody':
            return '550 5.1.1 no such user'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        with lock:
            counter[0] += 1
            stem = os.path.join(folder, '%03d' % counter[0])
        with open(stem + '.env', 'w') as f:
            f.write('\n'.join([self.name, envelope.mail_from] + list(envelope.rcpt_tos)) + '\n')
        with open(stem + '.eml', 'wb') as f:
            f.write(envelope.original_content)
        if self.name == 'paused':
            try:
                with open(os.path.join(folder, 'pause')) as f:
                    await asyncio.sleep(float(f.read()))
            except FileNotFoundError:
                pass
        return '250 OK'


class Recording(SMTP):
    def connection_made(self, transport):
        # After STARTTLS the same connection is made again over TLS: not a new client.
        if started.is_set() and self.transport is None:
            event('connect ' + self.event_handler.name)
        super().connection_made(transport)


def make_auth(name):
    def auth(server, session, envelope, mechanism, data):
        ok = isinstance(data, LoginPassword) and data.login == user.encode() and data.password == password.encode()
        event('auth %s tls=%d ok=%d' % (name, 1 if uses_tls(server) else 0, 1 if ok else 0))
        # handled=False makes the server answer "535" itself on a refused login.
        return AuthResult(success=ok, handled=False)
    return auth


class Listener(Controller):
    # Listens on a port the system gives it as it binds the socket here: a port chosen
    # first and bound later may be taken by another program in between.
    def __init__(self, handler, **kwargs):
        self.socket = socket.create_server(('127.0.0.1', 0))
        super().__init__(handler, hostname='127.0.0.1', port=self.socket.getsockname()[1], **kwargs)

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=self.socket, ssl=self.ssl_context)

    def factory(self):
        return Recording(self.handler, **self.SMTP_kwargs)


def context():
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    return ctx


listeners = [
    Listener(Keep('starttls'), tls_context=context(), require_starttls=True, authenticator=make_auth('starttls'),
             auth_require_tls=True),
    Listener(Keep('tls'), ssl_context=context(), authenticator=make_auth('tls'), auth_require_tls=False),
    Listener(Keep('plain'), authenticator=make_auth('plain'), auth_require_tls=False),
    Listener(Keep('paused'), authenticator=make_auth('paused'), auth_require_tls=False),
]
for listener in listeners:
    listener.start()
started.set()
print('ready ' + ' '.join(str(listener.port) for listener in listeners), flush=True)
sys.stdin.read()
for listener in listeners:
    listener.stop()
