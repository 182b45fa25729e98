#!/usr/bin/env python3
"""Starts the real duopane with a folder, then starts it again with an archive, an ftp:// address
and another folder: each later start must hand its argument to the running program and end, and
the running program must open it. Runs once on a session bus of its own and once without any
session bus (the runtime folder's socket). Also checks --version and a wrong option, without a
display.

usage: duopane_handoff.py DUOPANE VERSION FTP_SERVER_PY   (run inside xvfb-run; needs xdotool,
dbus-daemon, python3-pyftpdlib)
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import zipfile

from desktop_session import WAIT, seed_settings, title, visible_windows, wait_for


def window_titled(text):
    return lambda: [w for w in visible_windows() if text in title(w)]


class FtpServer:
    def __init__(self, script, root):
        self.log = tempfile.TemporaryFile("w+")
        # Debian's interpreter, where python3-pyftpdlib is installed.
        self.process = subprocess.Popen(["/usr/bin/python3", script, "--root", root], stdout=subprocess.PIPE,
                                        stderr=self.log, text=True)
        self.port = int(self.process.stdout.readline().split()[1])

    def logged_in(self):
        self.log.seek(0)
        return "USER 'tester' logged in" in self.log.read()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def later_start(program, env, cwd, *arguments):
    """A second start: it must end by itself, at once and cleanly, having handed over."""
    run = subprocess.run([program, *arguments], env=env, cwd=cwd, capture_output=True, text=True, timeout=WAIT)
    assert run.returncode == 0, f"the later start {arguments} ended with {run.returncode}: {run.stderr}"


def session(program, env, home, ftp):
    target, other, right = (os.path.join(home, name) for name in ("target", "other", "right"))
    first = subprocess.Popen([program, target], env=env, cwd=home,
                             stdout=open(os.path.join(home, "duopane.log"), "w"), stderr=subprocess.STDOUT)
    try:
        # The folder given on the command line is the active panel's, not the one stored for it.
        main_window = wait_for("the main window on the folder given", window_titled("target — Duopane"))[0]

        # An archive named relative to where the later start runs opens in the archive browser.
        later_start(program, env, target, "pack.zip")
        wait_for("the archive browser", window_titled("pack.zip"))

        # An ftp:// address opens the FTP window's connection on that server; connecting logs on.
        later_start(program, env, home, f"ftp://tester:secret@127.0.0.1:{ftp.port}/")
        quick = wait_for("the FTP connection window", window_titled("FTP Quick Connection"))[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", quick, "key", "--clearmodifiers", "Return"], check=True)
        wait_for("the logon at the FTP server", ftp.logged_in)

        # A folder given later goes to the active panel of the running program.
        later_start(program, env, home, "file://" + other)
        wait_for("the main window on the later folder", lambda: title(main_window) == "other — Duopane")
        assert first.poll() is None, "the running program ended"

        first.send_signal(signal.SIGTERM)
        assert first.wait(timeout=WAIT) == 0, "duopane did not end cleanly"
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
            print(open(os.path.join(home, "duopane.log")).read())


def prepare_home(version):
    home = tempfile.mkdtemp(prefix="duopane-handoff-")
    for name in ("target", "other", "right", "ftp"):
        os.makedirs(os.path.join(home, name))
    with zipfile.ZipFile(os.path.join(home, "target", "pack.zip"), "w") as z:
        z.writestr("docs/b.txt", "in the archive\n")
    seed_settings(os.path.join(home, "hive"), version, os.path.join(home, "right"), os.path.join(home, "right"))
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, HOME=home, DUOPANE_HIVE_DIR=os.path.join(home, "hive"), DUOPANE_NO_WEB_ENGINE="1",
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return home, env


def on_session_bus(program, version, ftp):
    home, env = prepare_home(version)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE, text=True)
    try:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        owner = lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.example.duopane"],
            env=env, capture_output=True, text=True).stdout
        session(program, env, home, ftp)
        assert not os.path.exists(os.path.join(home, "run", "duopane.socket")), "a socket beside the bus"
        assert "boolean false" in owner(), "the name stayed taken after the program ended"
    finally:
        bus.terminate()
        bus.wait()
        shutil.rmtree(home, ignore_errors=True)


def without_session_bus(program, version, ftp):
    home, env = prepare_home(version)
    try:
        session(program, env, home, ftp)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def answers_without_display(program, version):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([program, "--version"], env=env, capture_output=True, text=True, timeout=WAIT)
    assert (run.returncode, run.stdout) == (0, f"Duopane {version}\n"), run
    run = subprocess.run([program, "--no-such-option"], env=env, capture_output=True, text=True, timeout=WAIT)
    assert run.returncode == 2 and "Unknown option 'no-such-option'" in run.stderr, run


def main(program, version, ftp_script):
    answers_without_display(program, version)
    ftp_root = tempfile.mkdtemp(prefix="duopane-handoff-ftp-")
    for scenario in (on_session_bus, without_session_bus):
        ftp = FtpServer(ftp_script, ftp_root)
        try:
            scenario(program, version, ftp)
        finally:
            ftp.stop()
        print(f"{scenario.__name__}: passed")
    shutil.rmtree(ftp_root, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:4])
    print("passed")
