"""What the tests that start the real program under an X server share: finding its windows by
their titles, waiting for what it must show, and settings to start it with."""
import os
import shutil
import subprocess
import time

WAIT = 60  # seconds for anything the program must show; a loaded machine is slow


def visible_windows():
    run = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                         capture_output=True, text=True)
    return run.stdout.split()


def title(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def titles():
    return [title(w) for w in visible_windows()]


def wait_for(what, probe, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    shown = [(w, title(w)) for w in visible_windows()]
    if os.environ.get("DUOPANE_E2E_SHOT") and shutil.which("import"):
        subprocess.run(["import", "-window", "root", os.environ["DUOPANE_E2E_SHOT"]])
    raise AssertionError(f"timed out waiting for {what}; windows shown: {shown}")


def seed_settings(hive, version, left, right):
    """A user's hive as the given version left it: no first run, the panels on left and right."""
    os.makedirs(hive)
    with open(os.path.join(hive, "user.reg"), "w", encoding="utf-8") as reg:
        reg.write("REGEDIT4\n\n"
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7]\n"
                  f"\"Version\"=\"Version {version}\"\n\n"
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7\\Config]\n\n"
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7\\Windows]\n\n"
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Duopane 1.7\\Panels]\n"
                  f"\"FolderL\"=\"{left}/\"\n\"StyleL\"=dword:00000003\n"
                  f"\"FolderR\"=\"{right}/\"\n\"StyleR\"=dword:00000003\n")
