#!/usr/bin/env python3
"""scripts/install-deps run against stand-ins for apt-get, dpkg-query and sudo that record what
they were asked, with its policy-rc.d pointed into a temporary folder: which packages each kind
of run asks for, and that the machine's policy-rc.d is as it was before once the script ends."""
import os
import stat
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(TOP, "scripts", "install-deps")

# apt-get: "install" notes the policy file as it is at that moment, then does what FAKE_APT says.
APT_GET = """#!/bin/bash
echo "apt-get $*" >> "$FAKE_LOG"
if [ "$1" = install ]; then
  if [ -x "$DUOPANE_POLICY_RC_D" ]; then echo "policy during install: $(tr '\\n' ' ' < "$DUOPANE_POLICY_RC_D")" >> "$FAKE_LOG"
  else echo "policy during install: none" >> "$FAKE_LOG"; fi
  case "$FAKE_APT" in
    fail) exit 100 ;;
    term) kill -TERM "$PPID"; exit 0 ;;
  esac
fi
exit 0
"""
STAND_INS = {
    "apt-get": APT_GET,
    "dpkg-query": "#!/bin/sh\nexit 1\n",  # nothing is installed
    "sudo": '#!/bin/sh\nexec "$@"\n',
}


def package_list(kind):
    names = set()
    folder = os.path.join(TOP, "scripts", "deps", kind)
    for name in os.listdir(folder):
        if name.endswith(".txt"):
            with open(os.path.join(folder, name)) as f:
                names.update(w for line in f for w in line.split("#", 1)[0].split())
    return names


class InstallDeps(unittest.TestCase):
    def run_script(self, kind="run", apt="ok", policy_before=None):
        """(exit status, log lines, policy text after or None) of one run in a fresh folder."""
        with tempfile.TemporaryDirectory() as work:
            bin_dir = os.path.join(work, "bin")
            os.mkdir(bin_dir)
            for name, text in STAND_INS.items():
                path = os.path.join(bin_dir, name)
                with open(path, "w") as f:
                    f.write(text)
                os.chmod(path, stat.S_IRWXU)
            policy = os.path.join(work, "policy-rc.d")
            if policy_before is not None:
                with open(policy, "w") as f:
                    f.write(policy_before)
                os.chmod(policy, stat.S_IRWXU)
            log = os.path.join(work, "log")
            env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"], FAKE_LOG=log, FAKE_APT=apt,
                       DUOPANE_POLICY_RC_D=policy)
            done = subprocess.run(["bash", SCRIPT, kind], env=env, capture_output=True, text=True)
            with open(log) as f:
                lines = f.read().splitlines()
            if not os.path.exists(policy):
                return done.returncode, lines, None
            with open(policy) as f:
                return done.returncode, lines, f.read()

    @staticmethod
    def installed(lines):
        line = next(l for l in lines if l.startswith("apt-get install "))
        return {w for w in line.split()[2:] if not w.startswith("-")}

    def test_policy_rc_d_is_the_machines_own_once_the_install_ends(self):
        refuse = "#!/bin/sh exit 101 "
        own = "#!/bin/sh\nexit 0\n"
        cases = [
            # (policy before, apt-get, exit status zero, policy during install, policy after)
            (None, "ok", True, refuse, None),
            (None, "fail", False, refuse, None),
            (None, "term", False, refuse, None),
            (own, "ok", True, "#!/bin/sh exit 0 ", own),
            (own, "fail", False, "#!/bin/sh exit 0 ", own),
            (own, "term", False, "#!/bin/sh exit 0 ", own),
        ]
        for before, apt, succeeds, during, after in cases:
            with self.subTest(before=before, apt=apt):
                status, lines, left = self.run_script(apt=apt, policy_before=before)
                self.assertEqual(status == 0, succeeds, lines)
                self.assertIn("policy during install: " + during, lines)
                self.assertEqual(left, after)

    def test_running_asks_for_no_test_only_package(self):
        run_only, test_adds = package_list("run"), package_list("test") - package_list("run")
        for name in ("dovecot-pop3d", "python3-pyftpdlib", "curl", "zip", "googletest", "xvfb"):
            self.assertIn(name, test_adds)
        for name in ("qt6-base-dev", "qt6-webengine-dev", "xdg-utils", "arj", "unace", "adwaita-icon-theme",
                     "shared-mime-info"):
            self.assertIn(name, run_only)
        status, lines, _ = self.run_script("run")
        self.assertEqual(status, 0, lines)
        self.assertEqual(self.installed(lines), run_only)
        status, lines, _ = self.run_script("test")
        self.assertEqual(status, 0, lines)
        self.assertEqual(self.installed(lines), run_only | test_adds)


if __name__ == "__main__":
    unittest.main()
