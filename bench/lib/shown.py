#!/usr/bin/env python3
"""Starts a window program and prints the seconds from its start to its first line of output
(the "shown" line its start-up probe writes), then ends it with SIGTERM.

Usage: shown.py [--clean] PROGRAM
--clean: the program must also exit with status 0 on SIGTERM.
"""
import signal
import subprocess
import sys
import time


def main(argv):
    clean = "--clean" in argv
    program = [a for a in argv[1:] if a != "--clean"]
    start = time.perf_counter()
    p = subprocess.Popen(program, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = p.stdout.readline()
    took = time.perf_counter() - start
    p.send_signal(signal.SIGTERM)
    rc = p.wait(timeout=30)
    if b"shown" not in line or (clean and rc != 0):
        print(f"{program[0]} did not show its window cleanly", file=sys.stderr)
        return 1
    print(f"{took:.4f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
