#!/usr/bin/env python3
"""The Debian package as a user gets it: scripts/package builds it; lintian, dpkg-deb --contents,
desktop-file-validate and appstreamcli check it; it is installed into a fresh Debian root (made by
debootstrap from the mirror this machine's apt uses) with apt-get pulling only what Depends names;
the installed program starts offscreen and ends; under the test's X server it opens an archive
(the archiver libraries are found by file name where the package put them) and takes a later
start's folder; then the package is purged and what is left is listed.

The debootstrap result and the downloaded packages are kept in BUILD/package-test to make the next
run quicker; every run installs into a fresh copy.

usage: package_test.py SOURCE BUILD VERSION ARCHIVER...   (as root, inside xvfb-run)
Exit status 77: skipped (not root, mounting refused, or the mirror cannot be reached).
"""
import fcntl
import glob
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop_session import titles, wait_for  # shared with the other tests on a display

SKIP = 77
WAIT = 120  # seconds for anything the program must show; a loaded machine is slow
HOME = "/root"  # the user of the fresh root; what stays in it is the user's own


def log(text):
    print(text, flush=True)


def run(command, **kwargs):
    kwargs.setdefault("check", True)
    return subprocess.run(command, text=True, **kwargs)


# ---- the fresh root ------------------------------------------------------------------------------

def codename():
    with open("/etc/os-release", encoding="utf-8") as f:
        return re.search(r"^VERSION_CODENAME=(\S+)", f.read(), re.M).group(1)


def mirror_of(suite):
    """The first archive (not the security one) this machine's apt fetches the suite from."""
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*")):
        if not path.endswith((".list", ".sources")) or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for line in text.splitlines():  # one-line style
            parts = line.split("#", 1)[0].split()
            if len(parts) >= 3 and parts[0] == "deb" and parts[-2 if "[" in line else 2] == suite:
                return [p for p in parts[1:] if p.startswith("http")][0].rstrip("/")
        for stanza in text.split("\n\n"):  # deb822 style
            fields = dict(re.findall(r"^(\w[\w-]*):\s*(.*)$", stanza, re.M))
            if suite in fields.get("Suites", "").split() and "security" not in fields.get("URIs", ""):
                return fields["URIs"].split()[0].rstrip("/")
    return None


def in_root(root, *command):
    """The command run in the root, in a mount namespace that ends with it: the root is a mount of
    its own there, as a system's root is (the program's volumes come from the mount table), and
    /proc is mounted in it."""
    script = 'mount --bind "$0" "$0" && mount -t proc proc "$0/proc" && exec chroot "$0" "$@"'
    return ["unshare", "--mount", "sh", "-c", script, root, *command]


def root_env(**extra):
    values = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": HOME, "LANG": "C.UTF-8",
              "DEBIAN_FRONTEND": "noninteractive", "XDG_RUNTIME_DIR": "/tmp/runtime", **extra}
    return ["/usr/bin/env", "-i"] + [f"{k}={v}" for k, v in values.items()]


def base_root(cache, suite, mirror):
    """debootstrap's minimal Debian, made once and kept."""
    base = os.path.join(cache, f"base-{suite}")
    if os.path.isfile(os.path.join(base, ".complete")):
        return base
    shutil.rmtree(base, ignore_errors=True)
    started = time.monotonic()
    run(["debootstrap", "--variant=minbase", suite, base, mirror], stdout=subprocess.DEVNULL)
    run(in_root(base, "apt-get", "clean"))
    open(os.path.join(base, ".complete"), "w").close()
    log(f"debootstrap {suite} from {mirror}: {time.monotonic() - started:.0f} s")
    return base


def fresh_root(base, work):
    root = os.path.join(work, "root")
    run(["cp", "-a", base, root])
    os.remove(os.path.join(root, ".complete"))
    # Nothing the packages bring starts a service inside the root.
    with open(os.path.join(root, "usr/sbin/policy-rc.d"), "w") as f:
        f.write("#!/bin/sh\nexit 101\n")
    os.chmod(os.path.join(root, "usr/sbin/policy-rc.d"), 0o755)
    os.makedirs(os.path.join(root, "tmp/runtime"), mode=0o700)
    return root


def files_in(root):
    skipped = ("proc", "dev", "sys", "run", "tmp", "var/cache/apt", "var/lib/apt/lists")
    found = set()
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if os.path.normpath(os.path.join(rel, d)) not in skipped]
        found.update("/" + os.path.normpath(os.path.join(rel, n)) for n in names + dirs)
    return found


def packaged_files(root):
    owned = set()
    for listing in glob.glob(os.path.join(root, "var/lib/dpkg/info/*.list")):
        with open(listing, encoding="utf-8", errors="replace") as f:
            owned.update(line.rstrip("\n") for line in f)
    return owned


# ---- the package -----------------------------------------------------------------------------------

def build_package(source, build, out):
    started = time.monotonic()
    env = dict(os.environ, DUOPANE_BUILD=build, DUOPANE_PACKAGE_OUT=out)
    deb = run([os.path.join(source, "scripts/package")], env=env, capture_output=True).stdout.split()[-1]
    log(f"scripts/package: {os.path.basename(deb)} in {time.monotonic() - started:.0f} s")
    return deb


def check_lintian(deb):
    lint = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", deb], check=False,
               capture_output=True)
    log("lintian:\n" + (lint.stdout + lint.stderr).strip())
    assert lint.returncode == 0, "lintian reports errors"


def contents(deb):
    """path -> (mode, link target) of every entry, paths as installed ("/usr/...")."""
    entries = {}
    for line in run(["dpkg-deb", "--contents", deb], capture_output=True).stdout.splitlines():
        mode, _, _, _, _, path = line.split(None, 5)
        path, _, target = path.partition(" -> ")
        entries[os.path.normpath("/" + path.lstrip("./"))] = (mode, target)
    return entries


def check_contents(deb, build, version, archivers):
    entries = contents(deb)
    outside = [p for p in entries if p != "/" and not p.startswith("/usr")]
    assert not outside, f"files outside /usr: {outside}"
    assert entries["/usr/bin/duopane"] == ("lrwxrwxrwx", "../lib/duopane/duopane"), entries.get("/usr/bin/duopane")
    assert entries["/usr/lib/duopane/duopane"][0] == "-rwxr-xr-x"
    with open(os.path.join(build, "app/generated/app/OwnComponents.h"), encoding="utf-8") as f:
        own = re.search(r'"([^"]*)"', f.read()).group(1).split(";")
    for name in own + archivers + ["libduopane-app.so"]:
        assert f"/usr/lib/duopane/{name}" in entries, f"{name} is not in /usr/lib/duopane"
    # Only what we build is in our library folder: no copy of a system library.
    ours = set(os.listdir(os.path.join(build, "lib/duopane"))) | {"duopane"}
    strangers = [p for p in entries if p.startswith("/usr/lib/duopane/") and os.path.basename(p) not in ours]
    assert not strangers, f"not built by us: {strangers}"
    expected = ["/usr/share/applications/duopane.desktop", "/usr/share/metainfo/org.example.duopane.metainfo.xml",
                "/usr/share/man/man1/duopane.1.gz", "/usr/share/doc/duopane/copyright",
                "/usr/share/doc/duopane/changelog.Debian.gz", "/usr/share/duopane/Email1.wav",
                "/usr/share/icons/hicolor/scalable/apps/duopane.svg"]
    expected += [f"/usr/share/icons/hicolor/{n}x{n}/apps/duopane.png" for n in (16, 22, 24, 32, 48, 64, 128, 256)]
    for path in expected:
        assert path in entries, f"{path} is missing"
    fields = {f: run(["dpkg-deb", "-f", deb, f], capture_output=True).stdout.strip() for f in ("Version", "Depends")}
    assert fields["Version"] == version, fields
    for library in ("libqt6widgets6", "libqt6core6", "libarchive13", "libzip4", "libc6"):
        assert re.search(rf"(^|, ){library} \(>=", fields["Depends"]), f"{library} not in Depends: {fields['Depends']}"
    log(f"dpkg-deb --contents: {len(entries)} entries; Depends: {fields['Depends']}")


def check_desktop_files(deb, work):
    tree = os.path.join(work, "extracted")
    run(["dpkg-deb", "-x", deb, tree])
    run(["desktop-file-validate", os.path.join(tree, "usr/share/applications/duopane.desktop")])
    run(["appstreamcli", "validate", "--no-net", "--pedantic",
         os.path.join(tree, "usr/share/metainfo/org.example.duopane.metainfo.xml")], stdout=subprocess.DEVNULL)
    with open(os.path.join(tree, "usr/share/applications/duopane.desktop"), encoding="utf-8") as f:
        entry = f.read()
    assert "Exec=duopane %U" in entry and "inode/directory;" in entry and "application/zip;" in entry, entry
    man = run(["man", "--warnings", "-l", os.path.join(tree, "usr/share/man/man1/duopane.1.gz")],
              capture_output=True, env=dict(os.environ, MANWIDTH="80"))
    assert not man.stderr.strip(), man.stderr
    for section in ("OPTIONS", "FILES", "ENVIRONMENT", "user.reg"):
        assert section in man.stdout, f"the manual page lacks {section}"
    log("desktop-file-validate, appstreamcli validate and the manual page: clean")


# ---- installed, started, purged --------------------------------------------------------------------

def install(root, deb, debs_cache):
    for cached in glob.glob(os.path.join(debs_cache, "*.deb")):
        shutil.copy(cached, os.path.join(root, "var/cache/apt/archives"))
    shutil.copy(deb, os.path.join(root, "tmp"))
    installed = lambda: set(run(in_root(root, "dpkg-query", "-W", "-f", "${Package}\\n"),
                                capture_output=True).stdout.split())
    before = installed()
    started = time.monotonic()
    run(in_root(root, *root_env(), "apt-get", "-qq", "-o", "Acquire::Retries=3", "update"))
    apt = run(in_root(root, *root_env(), "apt-get", "install", "-y", "--no-install-recommends", "-o", "Acquire::Retries=3",
                      "/tmp/" + os.path.basename(deb)), capture_output=True, check=False)
    assert apt.returncode == 0, f"apt-get install failed:\n{apt.stdout[-3000:]}{apt.stderr}"
    for fetched in glob.glob(os.path.join(root, "var/cache/apt/archives/*.deb")):
        shutil.copy(fetched, debs_cache)
    added = installed() - before
    summary = [line for line in apt.stdout.splitlines() if "newly installed" in line]
    log(f"apt-get install: {summary}; {len(added)} packages in {time.monotonic() - started:.0f} s")
    assert "duopane" in added
    recommended = {"arj", "unace", "gvfs-backends", "adwaita-icon-theme"} & added
    assert not recommended, f"more than Depends was installed: {recommended}"


def start(root, *arguments, **env):
    return subprocess.Popen(in_root(root, *root_env(**env), "/usr/bin/duopane", *arguments),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def end(program, what):
    program.send_signal(signal.SIGTERM)
    try:
        output, _ = program.communicate(timeout=WAIT)
    except subprocess.TimeoutExpired:
        program.kill()
        output, _ = program.communicate()
    assert program.returncode == 0, f"{what} ended with {program.returncode}:\n{output}"


def run_offscreen(root):
    program = start(root, QT_QPA_PLATFORM="offscreen", DUOPANE_STARTUP_PROBE="1", DUOPANE_NO_WEB_ENGINE="1")
    lines = []
    deadline = time.monotonic() + WAIT
    # The probe writes whole lines; a program that says nothing is not waited for beyond WAIT.
    while select.select([program.stdout], [], [], max(0, deadline - time.monotonic()))[0]:
        line = program.stdout.readline()
        lines.append(line)
        if not line or "main window shown" in line:
            break
    assert any("main window shown" in line for line in lines), "no main window:\n" + "".join(lines)
    end(program, "the offscreen start")
    log("the installed program started offscreen and ended cleanly")


def run_on_display(root):
    """The archive browser on an archive given on the command line, then a later start's folder."""
    with zipfile.ZipFile(os.path.join(root, "tmp/pack.zip"), "w") as z:
        z.writestr("docs/b.txt", "in the archive\n")
    os.makedirs(os.path.join(root, "tmp/later"))
    display = {"DISPLAY": os.environ["DISPLAY"], "DUOPANE_NO_WEB_ENGINE": "1"}
    if os.environ.get("XAUTHORITY"):
        shutil.copy(os.environ["XAUTHORITY"], os.path.join(root, "tmp/xauth"))
        display["XAUTHORITY"] = "/tmp/xauth"
    program = start(root, "/tmp/pack.zip", **display)
    try:
        wait_for("the archive browser on pack.zip", lambda: any("pack.zip" in t for t in titles()), WAIT)
        later = run(in_root(root, *root_env(**display), "/usr/bin/duopane", "/tmp/later"), check=False,
                    capture_output=True, timeout=WAIT)
        assert later.returncode == 0, f"the later start ended with {later.returncode}: {later.stdout}{later.stderr}"
        wait_for("the later folder in the main window", lambda: "later — Duopane" in titles(), WAIT)
    finally:
        end(program, "the start on the display")
    log("the installed program opened pack.zip with its archiver library and took a later start's folder")


def left_behind(root, before):
    # The package system's own records and logs are not what a package leaves.
    records = ("/var/lib/dpkg/", "/var/lib/apt/", "/var/log/", "/var/cache/")
    return sorted(p for p in files_in(root) - before - packaged_files(root) if not p.startswith(records))


def check_nothing_of_ours(left):
    strays = [p for p in left if "duopane" in p.lower() and not p.startswith(HOME + "/")]
    assert not strays, f"files of ours left outside the user's home: {strays}"


def purge(root, before):
    """Purges the package, then what was installed for it, and lists what is left."""
    run(in_root(root, *root_env(), "apt-get", "purge", "-y", "-qq", "duopane"), stdout=subprocess.DEVNULL)
    for gone in ("/usr/lib/duopane", "/usr/share/duopane", "/usr/bin/duopane", "/etc/xdg/duopane"):
        assert not os.path.lexists(root + gone), f"{gone} is still there"
    check_nothing_of_ours(left_behind(root, before))
    run(in_root(root, *root_env(), "apt-get", "autoremove", "--purge", "-y", "-qq"), stdout=subprocess.DEVNULL)
    left = left_behind(root, before)
    log(f"after purging duopane and what it pulled in, {len(left)} paths are left that were not there before:")
    for path in left:
        log("  " + path)
    check_nothing_of_ours(left)


def main(source, build, version, archivers):
    if os.geteuid() != 0:
        log("skipped: making and entering a Debian root needs root")
        return SKIP
    probe = tempfile.mkdtemp(prefix="duopane-mount-")
    mounting = run(["unshare", "--mount", "mount", "--bind", probe, probe], check=False, capture_output=True)
    os.rmdir(probe)
    if mounting.returncode != 0:
        log(f"skipped: mounting is refused here ({mounting.stderr.strip()})")
        return SKIP
    suite = codename()
    mirror = mirror_of(suite)
    assert mirror, f"no Debian mirror for {suite} in this machine's apt sources"
    try:
        urllib.request.urlopen(f"{mirror}/dists/{suite}/Release", timeout=30).close()
    except OSError as error:
        log(f"skipped: the mirror {mirror} cannot be reached ({error})")
        return SKIP
    cache = os.path.join(build, "package-test")
    debs_cache = os.path.join(cache, "debs")
    os.makedirs(debs_cache, exist_ok=True)
    with open(os.path.join(cache, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        work = tempfile.mkdtemp(prefix="run-", dir=cache)
        try:
            deb = build_package(source, build, os.path.join(work, "out"))
            check_lintian(deb)
            check_contents(deb, build, version, archivers)
            check_desktop_files(deb, work)
            root = fresh_root(base_root(cache, suite, mirror), work)
            before = files_in(root)
            install(root, deb, debs_cache)
            run_offscreen(root)
            run_on_display(root)
            purge(root, before)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
