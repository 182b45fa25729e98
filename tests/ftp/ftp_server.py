#!/usr/bin/python3
"""A real FTP server for the tests: pyftpdlib on loopback, one user with every right.

Prints "PORT <n>" once it listens. --throttle limits the data connections to that many bytes a
second, so a test can act while a transfer runs. --refuse VERB answers that command with 502 while
FEAT still names it, as servers behind some firewalls do."""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="tester")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--no-rest", action="store_true", help="a server that cannot resume (no REST STREAM)")
    parser.add_argument("--host", default="127.0.0.1", help="the address to listen on (::1 for IPv6)")
    parser.add_argument("--refuse", action="append", default=[], help="a command refused though announced")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        pass

    if args.no_rest:
        Handler.proto_cmds = {verb: info for verb, info in FTPHandler.proto_cmds.items() if verb != "REST"}

    for verb in args.refuse:
        setattr(Handler, "ftp_" + verb.upper(),
                lambda self, line, verb=verb: self.respond("502 %s not allowed here." % verb.upper()))

    Handler.authorizer = authorizer
    Handler.permit_foreign_addresses = False
    Handler.permit_privileged_ports = False
    if args.throttle:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        Handler.dtp_handler = dtp

    server = FTPServer((args.host, 0), Handler)
    print("PORT %d" % server.address[1], flush=True)
    sys.stdout.flush()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
