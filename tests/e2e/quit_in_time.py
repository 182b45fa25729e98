#!/usr/bin/env python3
"""Starts the real duopane offscreen in a private home and asks it to quit in each phase of its
life: while it starts with a panel on a share that answers every stat two seconds late, and on one
that answers nothing at all, at its first run's configuration dialog, and while it runs. Each time
the program must have shut down (its windows closed, its settings saved) within a second of the
signal, and must have ended within a second too.

usage: quit_in_time.py DUOPANE SLOWFS VERSION
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HONOURED = 1.0    # seconds from the signal to the shut-down line, and to the end
SHARE_DELAY = 2.0  # seconds each stat of the slow share takes
WAIT = 60          # seconds for the program to show its window; a loaded machine is slow


def seed_settings(hive, version, left, right):
    os.makedirs(hive, exist_ok=True)
    with open(os.path.join(hive, "user.reg"), "w", encoding="utf-8") as reg:
        reg.write("REGEDIT4\n\n"
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7]\n"
                  + (f"\"Version\"=\"Version {version}\"\n" if version else "") + "\n"
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7\\Panels]\n"
                  f"\"FolderL\"=\"{left}/\"\n\"FolderR\"=\"{right}/\"\n")


class Program:
    """duopane started in a home of its own, its start-up probe lines read as they come."""

    def __init__(self, program, home):
        env = dict(os.environ, HOME=home, DUOPANE_HIVE_DIR=os.path.join(home, "hive"), DUOPANE_NO_WEB_ENGINE="1",
                   DUOPANE_STARTUP_PROBE="1", QT_QPA_PLATFORM="offscreen",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=os.path.join(home, "run"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.started = time.monotonic()
        self.process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = []

    def line(self, text, timeout):
        """Waits for a probe line; the seconds it took from now, or None."""
        since = time.monotonic()
        deadline = since + timeout
        while not any(text in line for line in self.lines):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            read = self.process.stdout.readline()
            if not read:
                return None
            self.lines.append(read.decode(errors="replace"))
        return time.monotonic() - since

    def quit(self, signo):
        """Sends the signal; the seconds to the shut-down line and to the program's end."""
        sent = time.monotonic()
        self.process.send_signal(signo)
        shut = self.line("shut down", 30)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return shut, None
        return shut, time.monotonic() - sent


def run_phase(name, program, home, version, left, right, signo, wait_after_start, end_allowed):
    seed_settings(os.path.join(home, "hive"), version, left, right)
    p = Program(program, home)
    if p.line("main window shown", WAIT) is None:
        p.process.kill()
        return [f"{name}: the main window did not show"]
    # The moment in its life the phase is about, counted from the start.
    time.sleep(max(0.0, wait_after_start - (time.monotonic() - p.started)))
    shut, ended = p.quit(signo)
    print(f"{name}: shut down after {shut if shut is None else round(shut, 3)} s, ended after "
          f"{ended if ended is None else round(ended, 3)} s")
    faults = []
    if shut is None or shut > HONOURED:
        faults.append(f"{name}: not shut down within {HONOURED} s of the signal")
    if ended is None or ended > end_allowed:
        faults.append(f"{name}: still running {end_allowed} s after the signal")
    return faults


def mount_slow_share(slowfs, source, mount_point, hold):
    """The slow share, silent while the file hold exists; or None with the reason FUSE cannot be
    used here."""
    if not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return None, "/dev/fuse is not available"
    if not shutil.which("fusermount3"):
        return None, "fusermount3 is not installed (Debian package fuse3)"
    if not os.access(slowfs, os.X_OK):
        return None, f"slowfs was not built (Debian package libfuse3-dev): {slowfs}"
    os.makedirs(mount_point)
    daemon = subprocess.Popen([slowfs, source, mount_point, f"--delay-ms={int(SHARE_DELAY * 1000)}",
                               f"--hold={hold}", "-f"],
                              stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and daemon.poll() is None:
        with open("/proc/self/mountinfo", encoding="utf-8", errors="replace") as table:
            if any(f" {mount_point} " in line and "fuse.slowfs" in line for line in table):
                return daemon, None
        time.sleep(0.05)
    daemon.kill()
    return None, "slowfs could not mount (no right to mount here?)"


def main(program, slowfs, version):
    top = tempfile.mkdtemp(prefix="duopane-quit-")
    faults = []
    daemon = None
    try:
        left, right = os.path.join(top, "left"), os.path.join(top, "right")
        for folder in (left, right, os.path.join(top, "share", "deep")):
            os.makedirs(folder)
        phases = [
            ("running, SIGTERM", version, left, 3.0, signal.SIGTERM, HONOURED),
            ("running, SIGINT", version, left, 3.0, signal.SIGINT, HONOURED),
            ("first run's configuration dialog", "", left, 2.0, signal.SIGTERM, HONOURED),
        ]
        mount_point = os.path.join(top, "slow-share")
        hold = os.path.join(top, "hold")
        daemon, why = mount_slow_share(slowfs, os.path.join(top, "share"), mount_point, hold)
        if daemon:
            on_share = os.path.join(mount_point, "deep")
            phases.append(("start with a panel on the slow share", version, on_share, 2.0, signal.SIGTERM, HONOURED))
            phases.append(("start with a panel on a share that answers nothing", version, on_share, 2.0,
                           signal.SIGTERM, HONOURED))
        else:
            print(f"skipped: the start with a panel on a slow share ({why})")
        for number, (name, run_version, panel, after, signo, end_allowed) in enumerate(phases):
            home = os.path.join(top, f"home{number}")
            if "answers nothing" in name:
                open(hold, "w").close()
            faults += run_phase(name, program, home, run_version, panel, right, signo, after, end_allowed)
            if os.path.exists(hold):
                os.remove(hold)
    finally:
        if daemon:
            if os.path.exists(os.path.join(top, "hold")):
                os.remove(os.path.join(top, "hold"))
            subprocess.run(["fusermount3", "-u", "-z", os.path.join(top, "slow-share")])
            daemon.terminate()
            daemon.wait()
        shutil.rmtree(top, ignore_errors=True)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
