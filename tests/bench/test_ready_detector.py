#!/usr/bin/python3
"""The benches' ready detector against a window that is busy and idle on a known schedule: ready
is the end of the last busy spell (found within 50 ms), not the short idle before it, a
timer's little work every 100 ms does not keep it from being found, and threads that start and
end all the while are no end of the program.

usage: test_ready_detector.py READY_PY BUSY_IDLE_WINDOW   (inside xvfb-run)
"""
import os
import subprocess
import sys
import tempfile


def main(ready_py, window):
    with tempfile.TemporaryDirectory() as scratch:
        moment_file = os.path.join(scratch, "moment")
        run = subprocess.run(["/usr/bin/python3", ready_py, "start", "--timeout", "60", "--", window, moment_file],
                             capture_output=True, text=True, timeout=120)
        assert run.returncode == 0, run.stderr
        fields = dict(f.split("=", 1) for f in run.stdout.split())
        os.kill(int(fields["pid"]), 15)
        with open(moment_file) as f:
            real = float(f.read())
        detected = float(fields["at"])
        print(f"busy ended at {real:.4f}, ready detected at {detected:.4f} ({(detected - real) * 1000:+.0f} ms)")
        assert abs(detected - real) < 0.05, "ready detected more than 50 ms away from the real moment"
        assert int(fields["rss"]) > 0


if __name__ == "__main__":
    main(*sys.argv[1:])
