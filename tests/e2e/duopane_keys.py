#!/usr/bin/env python3
"""Starts the real duopane under an X server in a private home, waits for the main window with
both panels on their folders, works it with keys as a user would and checks the disk.

usage: duopane_keys.py DUOPANE VERSION   (run inside xvfb-run; needs xdotool)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from desktop_session import WAIT, seed_settings, title, visible_windows, wait_for

CAPTIONS = ("left — Duopane", "right — Duopane")


def other_windows(main_window):
    """The program's visible windows besides the main window: its questions and dialogs."""
    return [w for w in visible_windows() if w != main_window and title(w).endswith("Duopane")]


def geometry(window):
    """x, y, width, height of a window on the screen."""
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def stacking():
    """The windows on the root window, bottom to top (there is no window manager to reparent them);
    xwininfo lists them from the top."""
    shown = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    return [int(line.split()[0], 16) for line in shown.splitlines() if line.strip().startswith("0x")][::-1]


def above(upper, lower):
    order = stacking()
    return int(upper) in order and int(lower) in order and order.index(int(upper)) > order.index(int(lower))


def keys(window, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        time.sleep(0.1)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "50", text], check=True)


def main(program, version):
    home = tempfile.mkdtemp(prefix="duopane-e2e-")
    try:
        left, right = os.path.join(home, "left"), os.path.join(home, "right")
        os.makedirs(left)
        os.makedirs(right)
        with open(os.path.join(left, "a.txt"), "wb") as f:
            f.write(b"the first file\n")
        with zipfile.ZipFile(os.path.join(left, "pack.zip"), "w") as z:
            z.writestr("docs/b.txt", "in the archive\n")
        with zipfile.ZipFile(os.path.join(left, "other.zip"), "w") as z:
            z.writestr("c.txt", "in the other archive\n")
        with open(os.path.join(home, "page.htm"), "w", encoding="utf-8") as f:
            f.write("<html><head><title>Left page</title></head><body>a page in the left panel</body></html>")
        hive = os.path.join(home, "hive")
        seed_settings(hive, version, left, right)
        env = dict(os.environ, HOME=home, DUOPANE_HIVE_DIR=hive, DUOPANE_NO_WEB_ENGINE="1",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_RUNTIME_DIR=os.path.join(home, "run"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        # A Duopane running in the desktop's session would take the start over.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        log = open(os.path.join(home, "duopane.log"), "w")
        duopane = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            check_session(duopane, home, left, right)
            with open(os.path.join(hive, "user.reg"), encoding="utf-8") as reg:
                stored = reg.read()
            assert f'"FolderL"="{left}/"' in stored, "the left panel's folder was not stored"
        finally:
            if duopane.poll() is None:
                duopane.kill()
                duopane.wait()
                print(open(os.path.join(home, "duopane.log")).read())
    finally:
        shutil.rmtree(home, ignore_errors=True)


def copy_first_file(main_window, target):
    """Selects the active panel's first item (a.txt) and copies it with F6 into target."""
    keys(main_window, "Home", "space")
    keys(main_window, "F6")
    question = wait_for("the copy question", lambda: other_windows(main_window))[0]
    keys(question, "Return")
    copied = os.path.join(target, "a.txt")
    wait_for(f"a.txt in {target}", lambda: os.path.isfile(copied))
    return copied


def check_session(duopane, home, left, right):
    # The caption names the active panel's folder once the panels have loaded theirs.
    main_window = wait_for("the main window on a panel's folder",
                           lambda: [w for w in visible_windows() if title(w) in CAPTIONS])[0]
    # A click on empty space in the left panel makes it the active one; F12 moves between the
    # panels and each move puts the newly active panel's folder in the caption.
    x, y, width, height = geometry(main_window)
    subprocess.run(["xdotool", "mousemove", str(x + width // 4), str(y + height * 3 // 4), "click", "1"], check=True)
    keys(main_window, "F12")
    wait_for("the right panel active", lambda: title(main_window) == "right — Duopane")
    keys(main_window, "F12")
    wait_for("the left panel active", lambda: title(main_window) == "left — Duopane")
    # Ctrl+S swaps the panels: the caption follows the folder now on the left.
    keys(main_window, "ctrl+s")
    wait_for("the swapped caption", lambda: title(main_window) == "right — Duopane")
    keys(main_window, "ctrl+s")
    wait_for("the caption back", lambda: title(main_window) == "left — Duopane")

    # F6 copies the selected file to the other panel, after the question.
    copied = copy_first_file(main_window, right)
    with open(copied, "rb") as f:
        assert f.read() == b"the first file\n", "the copy differs"

    # A folder made outside the program, typed in the other panel's address box, is where that
    # panel goes; F6 then copies into it.
    made = os.path.join(home, "made outside")
    os.makedirs(made)
    keys(main_window, "F12")
    wait_for("the right panel active", lambda: title(main_window) == "right — Duopane")
    keys(main_window, "ctrl+l")
    type_text(made)
    keys(main_window, "Return")
    wait_for("the typed folder in the right panel", lambda: title(main_window) == "made outside — Duopane")
    keys(main_window, "F12")
    wait_for("the left panel active", lambda: title(main_window) == "left — Duopane")
    copy_first_file(main_window, made)

    # A page in the left panel keeps the left panel active, also after a click into it from the
    # other panel; Back then takes the left panel back to its folder.
    keys(main_window, "ctrl+l")
    type_text(os.path.join(home, "page.htm"))
    keys(main_window, "Return")
    wait_for("the page in the left panel", lambda: title(main_window) == "Left page — Duopane")
    keys(main_window, "F12")
    wait_for("the right panel active", lambda: title(main_window) == "made outside — Duopane")
    x, y, width, height = geometry(main_window)
    subprocess.run(["xdotool", "mousemove", str(x + width // 4), str(y + height // 2), "click", "1"], check=True)
    wait_for("the left panel active again", lambda: title(main_window) == "Left page — Duopane")
    keys(main_window, "ctrl+b")
    wait_for("the left panel back on its folder", lambda: title(main_window) == "left — Duopane")

    # F8 makes a new folder in the active panel's folder through the new-folder window.
    keys(main_window, "F8")
    dialog = wait_for("the new folder window", lambda: other_windows(main_window))[0]
    keys(dialog, "ctrl+a")
    type_text("made by keys")
    keys(dialog, "Return")
    wait_for("the new folder", lambda: os.path.isdir(os.path.join(left, "made by keys")))

    # Unpack (Ctrl+F2) on an archive opens the archive browser on it, in front of the main window.
    keys(main_window, "End")
    time.sleep(0.5)
    keys(main_window, "ctrl+F2")
    browser = wait_for("the archive browser", lambda: [w for w in other_windows(main_window) if "pack.zip" in title(w)])[0]
    wait_for("the archive browser in front of the main window", lambda: above(browser, main_window))

    # Enter on another archive opens that one in the archive browser, inside the main window.
    keys(main_window, "End", "Up", "Return")
    wait_for("the archive browser on the other archive", lambda: [w for w in other_windows(main_window) if "other.zip" in title(w)])

    # Files > Exit ends the program.
    keys(main_window, "alt+f")
    time.sleep(0.5)
    subprocess.run(["xdotool", "key", "x"], check=True)
    assert duopane.wait(timeout=WAIT) == 0, "duopane did not end cleanly"


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("passed")
