#!/usr/bin/python3
"""A mail server for the e-mail tests: aiosmtpd on 127.0.0.1 at a port the system chooses.

STARTTLS with the given certificate (none: no STARTTLS), AUTH only after TLS unless --auth-in-clear,
LOGIN and PLAIN built in and CRAM-MD5 added here, user "user" with password "secret". Every message is
stored as mail-<n>.eml with mail-<n>.json beside it: envelope, TLS, the login and whether it came after TLS,
and the mail as Python's email package reads it (subject, To, text in its declared charset, attachments).
Every command the server received is a line of commands.jsonl: its verb (AUTH with its mechanism, never
what follows) and whether it came inside TLS. --drop-starttls closes the connection right after the reply
to STARTTLS ("reply") or right after the TLS handshake ("handshake"). --clear-after-starttls sends the
given text (with "\\r\\n" for CR LF) in clear right behind the reply to STARTTLS, in the same write, as a
man in the middle would slip it in.
Prints "PORT <n>" once it listens and runs until it is killed.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import hmac
import json
import os
import ssl
import time

from aiosmtpd.smtp import MISSING, SMTP, AuthResult, LoginPassword

USER = b"user"
PASSWORD = b"secret"
MECHANISMS = ("LOGIN", "PLAIN", "CRAM-MD5")


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == USER and auth_data.password == PASSWORD
    session.auth_tls = session.ssl is not None
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


class Server(SMTP):
    def __init__(self, handler, *, folder, drop_starttls=None, clear_after_starttls=None, **kwargs):
        super().__init__(handler, **kwargs)
        self._commands = os.path.join(folder, "commands.jsonl")
        self._drop_starttls = drop_starttls
        self._clear_after_starttls = clear_after_starttls
        for verb, method in list(self._smtp_methods.items()):
            self._smtp_methods[verb] = self._recorded(verb, method)

    def _recorded(self, verb, method):
        async def run(arg):
            word = verb
            if verb == "AUTH" and arg:
                word += " " + arg.split()[0].upper()
            with open(self._commands, "a", encoding="utf-8") as f:
                f.write(json.dumps({"command": word, "tls": self.session.ssl is not None}) + "\n")
            await method(arg)
        return run

    async def smtp_STARTTLS(self, arg):
        if self._drop_starttls == "reply":
            await self.push("220 Ready to start TLS")
            self.transport.close()
            return
        if self._clear_after_starttls:
            # The next write is the reply "220 Ready to start TLS": the text goes with it, before TLS starts.
            extra = self._clear_after_starttls.replace("\\r\\n", "\r\n").encode()
            writer = self._writer
            write = writer.write

            def write_with_extra(data):
                writer.write = write
                write(data + extra)

            writer.write = write_with_extra
        await super().smtp_STARTTLS(arg)
        if self._drop_starttls == "handshake":
            self.transport.close()

    async def auth_CRAM__MD5(self, _, args):
        challenge = f"<{os.getpid()}.{time.time_ns()}@127.0.0.1>".encode()
        response = await self.challenge_auth(challenge)
        if response is MISSING:
            return AuthResult(success=False)
        user, _, digest = response.partition(b" ")
        expected = hmac.new(PASSWORD, challenge, "md5").hexdigest().encode()
        self.session.auth_tls = self.session.ssl is not None
        ok = user == USER and hmac.compare_digest(digest, expected)
        return AuthResult(success=ok, handled=False, auth_data=LoginPassword(user, b""))


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, f"mail-{self.count}")
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        text = None
        charset = None
        attachments = []
        for part in message.walk():
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                attachments.append({"filename": part.get_filename(),
                                    "data": base64.b64encode(part.get_payload(decode=True)).decode()})
            elif part.get_content_type() == "text/plain":
                charset = part.get_content_charset() or "us-ascii"
                text = part.get_payload(decode=True).decode(charset)
        login = getattr(session, "login_data", None)
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "login": login.decode() if login else None,
            "auth_tls": getattr(session, "auth_tls", None),
            "subject": str(message["Subject"]),
            "to": str(message["To"]),
            "charset": charset,
            "text": text,
            "attachments": attachments,
        }
        with open(stem + ".json", "w", encoding="utf-8") as f:
            json.dump(summary, f)
        return "250 Message accepted"


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--mechanisms", default=",".join(MECHANISMS))
    parser.add_argument("--auth-in-clear", action="store_true")
    parser.add_argument("--drop-starttls", choices=["reply", "handshake"])
    parser.add_argument("--clear-after-starttls")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    offered = args.mechanisms.split(",")
    loop = asyncio.get_running_loop()
    handler = Handler(args.dir)

    def factory():
        return Server(handler, folder=args.dir, drop_starttls=args.drop_starttls,
                      clear_after_starttls=args.clear_after_starttls, hostname="mail.test",
                      tls_context=context, auth_require_tls=not args.auth_in_clear,
                      authenticator=authenticate, loop=loop,
                      auth_exclude_mechanism=[m for m in MECHANISMS if m not in offered])

    server = await loop.create_server(factory, host="127.0.0.1", port=0)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
