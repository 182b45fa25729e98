#!/usr/bin/python3
"""Times "ready" the same way for every window program: from exec (or from the first key sent)
until one of the program's windows is mapped and the process's CPU time (every thread, and the
helper processes it starts, such as file-transfer workers; /proc/PID/task/TID/schedstat, the
figure /proc/PID/stat gives in 10 ms ticks, to the nanosecond) has grown by no more than a
small budget over the idle span. The moment reported is the start of that quiet span (or the
mapping, when that came later), so the idle span itself is never counted.

  ready.py start [options] -- PROGRAM ARGS...   start PROGRAM, wait for ready; it keeps running
  ready.py drive --pid PID [options] STEP...    send STEPs to PROGRAM's window, wait for ready

STEPs: key:NAME (X key names, modifiers joined with +: key:ctrl+a, key:F5, key:Return),
click:FX,FY (a left click at that fraction of the window's width and height), wait-window (a
window of the program's that was not shown before the last step is mapped; it gets the keys
from then on), sleep:MS, clock (the clock starts here; without it, at the first key).

Options: --also NAMES (processes of these names, comma-separated, count as the program's helpers
wherever they were started from: KIO's workers are started by a launcher, not by the program),
--idle MS (300), --budget MS (5: the CPU time allowed in the idle span), --until
COMMAND (a shell command that must also succeed at ready, for work that can idle before it
is done, such as a copy waiting for the disk), --shot PNG (a screenshot of the screen at
ready), --timeout S (600), --log FILE (start: the program's output goes there, and its exit
status is told when it ends before it is ready).

Prints one line: ready=SECONDS at=MONOTONIC rss=KIB pid=PID window=SECONDS (when the largest
window at ready was first seen mapped, to 20 ms: a splash counts for nothing). Runs Debian's python3 with
python3-xlib, under the X server in DISPLAY (no window manager needed).
"""
import argparse
import contextlib
import os
import signal
import subprocess
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

POLL = 0.005
WINDOW_POLL = 0.02
SLICE = 0.001
TICK_NS = 1_000_000_000 // os.sysconf("SC_CLK_TCK")
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}


class Program:
    def __init__(self, pid, child=None, also=()):
        self.pid = pid
        self.child = child
        self.also = set(also)
        self.x = display.Display()
        self.wm_pid = self.x.intern_atom("_NET_WM_PID")
        self.first_seen = {}  # window id: when it was first seen mapped

    def helpers(self):
        """The program and every process below it (a scan of /proc: done now and then only)."""
        children, named = {}, []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                        head, tail = f.read().rsplit(")", 1)
                    ppid = int(tail.split()[1])
                except OSError:
                    continue
                children.setdefault(ppid, []).append(int(entry))
                if head.split("(", 1)[1] in self.also:
                    named.append(int(entry))
        tree, stack = [], [self.pid] + named
        while stack:
            pid = stack.pop()
            tree.append(pid)
            stack += children.get(pid, [])
        return tree

    def cpu_times(self, tree):
        """CPU time so far of each thread of these processes, in nanoseconds (schedstat: the
        figure /proc/PID/stat gives in 10 ms ticks, to the nanosecond), and of each one's ended
        children, keyed so that growth can be compared."""
        times = {}
        for pid in tree:
            try:
                with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if fields[0] in "ZX":
                    raise OSError
                times[("ended", pid)] = (int(fields[13]) + int(fields[14])) * TICK_NS
                tids = os.listdir(f"/proc/{pid}/task")
            except OSError:
                if pid == self.pid:
                    raise RuntimeError(f"process {self.pid} ended before it was ready{self.ending()}")
                # a helper that ended meanwhile counts in its parent's ended children
                continue
            for tid in tids:
                # A thread may end between the listing and the read (a program reading a slow
                # folder starts and ends threads all the time): that is no end of the process.
                try:
                    with open(f"/proc/{pid}/task/{tid}/schedstat", encoding="ascii") as f:
                        times[("thread", int(tid))] = int(f.read().split()[0])
                except OSError:
                    continue
        return times

    def ending(self):
        """How the started program ended, when this script started it."""
        if self.child is None:
            return ""
        try:
            status = self.child.wait(timeout=5)
        except subprocess.TimeoutExpired:
            return ""
        return f" (killed by signal {-status})" if status < 0 else f" (exit status {status})"

    def rss_kib(self):
        with open(f"/proc/{self.pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def windows(self):
        """The program's mapped top-level windows, largest first (the moment each was first
        seen mapped is kept in first_seen)."""
        found = []
        for w in self.x.screen().root.query_tree().children:
            try:
                owner = w.get_full_property(self.wm_pid, X.AnyPropertyType)
                if not owner or owner.value[0] != self.pid:
                    continue
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                g = w.get_geometry()
                found.append((g.width * g.height, w))
                self.first_seen.setdefault(w.id, time.monotonic())
            except Exception:  # a window that went away meanwhile
                continue
        return [w for _, w in sorted(found, key=lambda p: -p[0])]

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()

    def click(self, window, fx, fy):
        """A left click at a point given as fractions of the window's width and height."""
        g = window.get_geometry()
        origin = window.translate_coords(self.x.screen().root, 0, 0)
        x, y = -origin.x + int(g.width * fx), -origin.y + int(g.height * fy)
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    def key(self, combo):
        names = combo.split("+")
        codes = []
        for name in names:
            sym = XK.string_to_keysym(MODIFIERS.get(name.lower(), name))
            code = self.x.keysym_to_keycode(sym) if sym else 0
            if not code:
                raise ValueError(f"unknown key {name!r}")
            codes.append(code)
        for code in codes:
            xtest.fake_input(self.x, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()


def wait_ready(program, since, idle, budget, until, timeout):
    """The moment the program became ready: mapped, then idle for `idle` seconds. Idle allows
    `budget` seconds of CPU time in that span in runs shorter than SLICE each, as some programs
    keep a timer running for good (Double Commander wakes every 100 ms) and that is no work the
    user waits for; work, even starved of processors on a loaded machine, runs whole slices."""
    tree, scanned = program.helpers(), time.monotonic()
    last = program.cpu_times(tree)
    quiet_since, used = since, 0
    mapped, looked = None, 0
    while time.monotonic() - since < timeout:
        if time.monotonic() - scanned > 0.1:
            tree, scanned = program.helpers(), time.monotonic()
        before = time.monotonic()
        times = program.cpu_times(tree)
        now = (before + time.monotonic()) / 2
        ran = [max(0, value - last.get(key, 0)) / 1e9 for key, value in times.items()]
        used += sum(ran)
        if used > budget or max(ran, default=0) >= SLICE:
            quiet_since, used = now, 0
        last = times
        if mapped is None and program.windows():
            mapped = looked = now
        elif mapped is not None and now - looked >= WINDOW_POLL:
            program.windows()  # when the windows that come later (the main one after a splash) map
            looked = now
        if mapped is not None and now - max(quiet_since, mapped) >= idle:
            if until is None or subprocess.run(until, shell=True).returncode == 0:
                return max(quiet_since, mapped)
            quiet_since, used = now, 0  # not done yet: idle waiting for something, keep watching
        time.sleep(POLL)
    raise RuntimeError(f"not ready within {timeout} s")


def report(program, since, moment, shot):
    if shot:
        subprocess.run(["import", "-window", "root", shot], check=True)
    shown = program.windows()
    window = f" window={program.first_seen[shown[0].id] - since:.4f}" if shown else ""
    print(f"ready={moment - since:.4f} at={moment:.4f} rss={program.rss_kib()} pid={program.pid}{window}", flush=True)


def also_of(args):
    return [name for name in (args.also or "").split(",") if name]


def start(args):
    since = time.monotonic()
    output = open(args.log, "ab") if args.log else subprocess.DEVNULL
    child = subprocess.Popen(args.command, stdin=subprocess.DEVNULL, stdout=output,
                             stderr=output, start_new_session=True)
    program = Program(child.pid, child, also_of(args))
    try:
        moment = wait_ready(program, since, args.idle / 1000, args.budget / 1000, args.until, args.timeout)
    except RuntimeError:
        # Nothing that never got ready is left behind to take the next start's hand-off.
        with contextlib.suppress(ProcessLookupError):
            os.killpg(child.pid, signal.SIGKILL)
        raise
    report(program, since, moment, args.shot)


def drive(args):
    program = Program(args.pid, also=also_of(args))
    shown = program.windows()
    if not shown:
        raise RuntimeError(f"process {args.pid} shows no window")
    target = shown[0]
    program.focus(target)
    before = {w.id for w in shown}
    since = None
    for step in args.steps:
        kind, _, value = step.partition(":")
        if kind == "key":
            if since is None and "clock" not in args.steps:
                since = time.monotonic()
            program.key(value)
            before = {w.id for w in program.windows()}
        elif kind == "click":
            fx, fy = (float(v) for v in value.split(","))
            program.click(target, fx, fy)
            time.sleep(0.05)  # let the click land before the keys that follow
        elif kind == "wait-window":
            deadline = time.monotonic() + args.timeout
            while True:
                new = [w for w in program.windows() if w.id not in before]
                if new:
                    target = new[0]
                    program.focus(target)
                    break
                if time.monotonic() > deadline:
                    raise RuntimeError("no new window appeared")
                time.sleep(POLL)
        elif kind == "clock":
            since = time.monotonic()
        elif kind == "sleep":
            time.sleep(int(value) / 1000)
        else:
            raise ValueError(f"unknown step {step!r}")
    if since is None:
        raise ValueError("drive needs at least one key step")
    report(program, since, wait_ready(program, since, args.idle / 1000, args.budget / 1000, args.until, args.timeout), args.shot)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    for name in ("start", "drive"):
        p = sub.add_parser(name)
        p.add_argument("--also")
        p.add_argument("--idle", type=int, default=300)
        p.add_argument("--budget", type=float, default=5)
        p.add_argument("--until")
        p.add_argument("--shot")
        p.add_argument("--timeout", type=float, default=600)
        if name == "start":
            p.add_argument("--log")
            p.add_argument("command", nargs="+")
        else:
            p.add_argument("--pid", type=int, required=True)
            p.add_argument("steps", nargs="+")
    args = parser.parse_args()
    try:
        (start if args.mode == "start" else drive)(args)
    except (RuntimeError, ValueError) as e:
        print(f"ready.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
