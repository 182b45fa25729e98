#!/usr/bin/env python3
"""The layering checker against small source trees written here: what it must let pass and what
it must report."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def run_checker(files, known_cycles=None, skip=(), pending=()):
    """Writes files {path: text} into a fresh tree and runs the checker on it."""
    with tempfile.TemporaryDirectory() as top:
        widgets = os.path.join(top, "qt", "QtWidgets")
        os.makedirs(widgets)
        for name in ("QWidget", "QDialog", "qwidget.h"):
            open(os.path.join(widgets, name), "w").close()
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(top, "src", path)), exist_ok=True)
            with open(os.path.join(top, "src", path), "w") as f:
                f.write(text)
        command = [sys.executable, CHECKER, os.path.join(top, "src"), "--widgets", widgets + ";" + top]
        for rule in skip:
            command += ["--skip", rule]
        for folder in pending:
            command += ["--pending", folder]
        if known_cycles is not None:
            with open(os.path.join(top, "known.txt"), "w") as f:
                f.write(known_cycles)
            command += ["--known-cycles", os.path.join(top, "known.txt")]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.returncode, done.stdout


class Checker(unittest.TestCase):
    def test_includes_that_keep_the_rule(self):
        cases = {
            "a layer includes the ones below": {
                "app/fMain.cpp": '#include "ftp/cBrivoFTP.h"\n#include "common/mmFile.h"\n',
                "ftp/cBrivoFTP.cpp": '#include "foldertree/Tree.h"\n#include "shellnotify/Notify.h"\n',
                "common/mmFile.cpp": '#include "platform/core/FileName.h"\n#include <QString>\n',
            },
            "its own folder and generated files": {
                "mail/fConfig.cpp": '#include "mail/engine/cMailList.h"\n#include "ui_fConfig.h"\n#include "fConfig.moc"\n',
            },
            "widgets outside the engine folders": {
                "platform/browser/BrowserView.cpp": "#include <QWidget>\n",
                "ftp/fFTPMain.cpp": "#include <QDialog>\n",
            },
            "includes in comments are not read": {
                "platform/core/FileName.cpp": '// #include "app/fMain.h"\n/* #include "common/mmFile.h"\n */\n',
                "ftp/engine/FtpSession.cpp": "/*\n#include <QWidget>\n*/\n",
            },
            "a listed cycle": {
                "app/fMain.cpp": '#include "app/mStartup.h"\n',
                "app/mStartup.cpp": '#include "app/fMain.h"\n',
            },
            "windows may wait and read the settings": {
                "ftp/fFTPMain.cpp": "void f() { platform::DoEvents(); QEventLoop loop; }\n",
                "app/fMain.cpp": "int w = AppSettings().Width;\n",
                "archiver/fArcMain.cpp": "auto& s = TheArchiverState();\n",
            },
            "engines that only mention them in comments or in longer names": {
                "ftp/engine/FtpSession.cpp": "// no DoEvents() here\n/* ftpSettings() */\nint m_processEventsCount;\n",
                "app/compare/cDirCompare.cpp": "FtpSettingsRecord record; int AppSettingsKept();\n",
            },
        }
        for name, files in cases.items():
            with self.subTest(name):
                status, out = run_checker(files, known_cycles="# allowed\napp/mStartup app/fMain\n" if "cycle" in name else "")
                self.assertEqual(status, 0, out)
                self.assertIn("0 breaks", out)

    def test_includes_that_break_the_rule(self):
        cases = {
            "higher layer": ({"platform/core/FileName.cpp": '#include "common/mmFile.h"\n'},
                             "platform/core/FileName.cpp: includes common/mmFile.h from the higher layer common"),
            "the program from a library": ({"foldertree/Tree.cpp": '#  include "app/fMain.h"\n'},
                                           "from the higher layer app"),
            "sibling component": ({"ftp/cBrivoFTP.cpp": '#include "mail/cBrivoMailEx.h"\n'},
                                  "ftp/cBrivoFTP.cpp: includes mail/cBrivoMailEx.h from the sibling component mail"),
            "panel library and archiver": ({"folderbrowser/Panel.h": '#include "archiver/cBrivoPack.h"\n'},
                                           "from the higher layer archiver"),
            "widget header in an engine": ({"ftp/engine/FtpSession.h": "#include <QWidget>\n"},
                                           "ftp/engine/FtpSession.h: engine code reaches Qt Widgets through QWidget"),
            "widget module include": ({"platform/archivers/kit/Arc.cpp": "#include <QtWidgets/QDialog>\n"},
                                      "through QtWidgets/QDialog"),
            "form in an archiver": ({"archiver/engine/cUnZip.cpp": '#include "ui_fPassword.h"\n'},
                                    "through ui_fPassword.h"),
            "widget through one of our headers": (
                {"mail/engine/cCollect.cpp": '#include "common/ui/Helper.h"\n',
                 "common/ui/Helper.h": '#include "common/ui/Base.h"\n',
                 "common/ui/Base.h": "#include <qwidget.h>\n"},
                "mail/engine/cCollect.cpp: engine code reaches Qt Widgets through "
                "common/ui/Helper.h -> common/ui/Base.h -> qwidget.h"),
            "cycle of file pairs": ({"common/ui/Node.cpp": '#include "common/ui/View.h"\n',
                                     "common/ui/View.cpp": '#include "common/ui/Node.h"\n',
                                     "common/ui/Node.h": "", "common/ui/View.h": ""},
                                    "include cycle between common/ui/Node, common/ui/View"),
            "three-way cycle": ({"app/a.h": '#include "app/b.h"\n', "app/b.h": '#include "app/c.h"\n',
                                 "app/c.cpp": '#include "app/a.h"\n'},
                                "include cycle between app/a, app/b, app/c"),
            "events let run in an engine": ({"ftp/engine/FtpSession.cpp": "void run()\n{\n    platform::DoEvents();\n}\n"},
                                            "ftp/engine/FtpSession.cpp:3: engine code lets pending events run: DoEvents"),
            "a nested loop in the comparator": ({"app/compare/cDirCompare.cpp": "QEventLoop loop;\n"},
                                                "app/compare/cDirCompare.cpp:1: engine code lets pending events run: QEventLoop"),
            "processEvents in an archiver library": (
                {"platform/archivers/kit/Arc.cpp": "\nQCoreApplication::processEvents();\n"},
                "platform/archivers/kit/Arc.cpp:2: engine code lets pending events run: processEvents"),
            "the archiver state in its engine": ({"archiver/engine/mUnPack.cpp": "auto& s = TheArchiverState ( );\n"},
                                                 "archiver/engine/mUnPack.cpp:1: engine code reads a global settings record: TheArchiverState"),
            "the FTP settings in its engine": ({"ftp/engine/FtpLogOnOperation.cpp": "int p = ftpSettings().Port;\n"},
                                               "engine code reads a global settings record: ftpSettings"),
            "the program's settings in the comparator": ({"app/compare/cFolderWalk.cpp": "bool h = AppSettings().Hidden;\n"},
                                                         "app/compare/cFolderWalk.cpp:1: engine code reads a global settings record: AppSettings"),
        }
        for name, (files, expected) in cases.items():
            with self.subTest(name):
                status, out = run_checker(files)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)

    def test_a_rule_can_be_left_out(self):
        files = {"mail/engine/cPop3Session.cpp": "void f() { platform::DoEvents(); }\n"}
        status_without, out = run_checker(files, skip=("engine-waits",))
        self.assertEqual(status_without, 0, out)
        status, out = run_checker(files, skip=("engine-settings",))
        self.assertEqual(status, 1, out)

    def test_an_engine_folder_under_rework_is_left_out_of_the_engine_rules_only(self):
        files = {"ftp/engine/FtpSession.cpp": "void f() { platform::DoEvents(); int p = ftpSettings().Port; }\n",
                 "app/compare/cDirCompare.cpp": "void g() { QCoreApplication::processEvents(); }\n"}
        status, out = run_checker(files, pending=("ftp/engine",))
        self.assertEqual(status, 1, out)
        self.assertNotIn("ftp/engine/FtpSession.cpp", out)
        self.assertIn("app/compare/cDirCompare.cpp:1: engine code lets pending events run: processEvents", out)
        status, out = run_checker({"ftp/engine/FtpSession.h": "#include <QWidget>\n"}, pending=("ftp/engine/",))
        self.assertEqual(status, 1, out)
        self.assertIn("engine code reaches Qt Widgets", out)

    def test_a_listed_cycle_that_is_gone_is_reported(self):
        status, out = run_checker({"app/fMain.cpp": '#include "app/mStartup.h"\n', "app/mStartup.cpp": ""},
                                  known_cycles="app/fMain app/mStartup\n")
        self.assertEqual(status, 1, out)
        self.assertIn("the known cycle app/fMain app/mStartup no longer occurs", out)


if __name__ == "__main__":
    unittest.main()
