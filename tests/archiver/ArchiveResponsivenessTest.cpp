// The archiver's window keeps answering while big archives are read and extracted on its workers:
// a timer on the window's thread must never wait 250 ms for its turn (leaving out the time the
// thread only waited for a processor others kept busy). Esc stops a listing, and Cancel stops an
// extraction inside a 1 GiB member within a second, leaving no part of it.
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cArchiveSession.h"
#include "archiver/fArcMain.h"
#include "archiver/fArcProgress.h"
#include "archiver/fArcUnPack.h"
#include "tests/archiver/BrowserFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TickGapMeter.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace duopane::test;

namespace {

constexpr int manyMembers = 117000;
constexpr qint64 oneGiB = qint64(1) << 30;
constexpr qint64 responsiveMs = 250;

// The big archives are made once by the standard tools and shared by every case (each case runs in
// a process of its own): zeros and empty files, so they are quick to make and small on disk.
class LargeArchiveTest : public BrowserFixture {
protected:
    static QString fixture(const QString& name, const QString& script)
    {
        const QString folder = buildDir() + QStringLiteral("/test-fixtures/archiver");
        QDir().mkpath(folder);
        const QString archive = folder + u'/' + name;
        // Two cases may start together: one makes the archive, the other waits for it.
        const int lock = ::open(QFile::encodeName(folder + QStringLiteral("/.lock")).constData(), O_CREAT | O_RDWR, 0600);
        ::flock(lock, LOCK_EX);
        if (!QFileInfo::exists(archive)) {
            const QString work = folder + QStringLiteral("/making-") + name;
            QDir(work).removeRecursively();
            QDir().mkpath(work);
            QProcess maker;
            maker.setWorkingDirectory(work);
            maker.start(QStringLiteral("sh"), {QStringLiteral("-c"), script + QStringLiteral(" && mv out \"") + archive + u'"'});
            const bool made = maker.waitForFinished(600000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
            EXPECT_TRUE(made) << maker.readAllStandardError().constData();
            QDir(work).removeRecursively();
        }
        ::flock(lock, LOCK_UN);
        ::close(lock);
        return QFileInfo::exists(archive) ? archive : QString();
    }
    // 117,000 empty files in a gzip-compressed tar, in no order: the browser sorts them as they come.
    static QString manyMembersArchive()
    {
        return fixture(QStringLiteral("members-117000-shuffled.tgz"),
            QStringLiteral("seq -f 'f%06g.txt' 1 %1 > sorted && xargs touch < sorted && "
                           "shuf --random-source=sorted sorted > names && tar -cf - -T names | gzip -1 > out")
                .arg(manyMembers));
    }
    // One member of 1 GiB of zeros in a ZIP archive.
    static QString oneGiBArchive()
    {
        return fixture(QStringLiteral("zeros-1GiB.zip"), QStringLiteral("truncate -s 1G zeros.bin && zip -q -1 out.zip zeros.bin && mv out.zip out"));
    }

    // The extraction dialog over the archive, all members into out/, OK pressed; the meter starts
    // with the press.
    void startExtraction(const QString& archive)
    {
        session.archive = archive;
        session.kind = ArchiverKind::Zip;
        session.tempFolder = temp();
        QDir().mkpath(temp());
        QDir().mkpath(path(QStringLiteral("out")));
        dialog = std::make_unique<fArcUnPack>(session);
        dialog->SetFolder(path(QStringLiteral("out")));
        dialog->SetFiles(QString());
        dialog->show();
        dialog->findChild<QRadioButton*>(QStringLiteral("optExtract_1"))->click();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        ASSERT_TRUE(ok->isEnabled());
        meter.start();
        ok->click();
    }
    static fArcProgress* shownProgressWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<fArcProgress*>(w); progress && progress->isVisible())
                return progress;
        return nullptr;
    }

    cArchiveSession session;
    std::unique_ptr<fArcUnPack> dialog;
    TickGapMeter meter;
};

TEST_F(LargeArchiveTest, ListingA117000MemberArchiveKeepsTheWindowAnswering)
{
    const QString archive = manyMembersArchive();
    ASSERT_FALSE(archive.isEmpty());
    // The open checks the archive's first header and shows the window; the listing goes on after.
    ASSERT_TRUE(pack->OpenArchive(archive, QString()));
    meter.start();
    fArcMain* window = fArcMain::Instance();
    // The rows show while the listing is read, before its end.
    bool rowsWhileReading = false;
    ASSERT_TRUE(waitUntil([&] {
        rowsWhileReading = rowsWhileReading || (window->IsReading() && list()->model()->rowCount() > 0);
        return !window->IsReading();
    }, 120000));
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), responsiveMs) << "longest pause with the waits for a processor: " << meter.longestGapMs() << " ms";
    EXPECT_TRUE(rowsWhileReading);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has %1 files ").arg(manyMembers))) << qPrintable(status());
    ASSERT_EQ(list()->model()->rowCount(), manyMembers);
    EXPECT_EQ(list()->model()->index(0, 0).data().toString(), QStringLiteral("f000001.txt"));
    EXPECT_EQ(list()->model()->index(manyMembers - 1, 0).data().toString(), QStringLiteral("f117000.txt"));
}

TEST_F(LargeArchiveTest, EscStopsTheListing)
{
    const QString archive = manyMembersArchive();
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_TRUE(pack->OpenArchive(archive, QString()));
    fArcMain* window = fArcMain::Instance();
    ASSERT_TRUE(waitUntil([&] { return list()->model()->rowCount() > 0 || !window->IsReading(); }));
    ASSERT_TRUE(window->IsReading());
    meter.start();
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    ASSERT_TRUE(settle());
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), responsiveMs) << "longest pause with the waits for a processor: " << meter.longestGapMs() << " ms";
    const QRegularExpressionMatch stopped
        = QRegularExpression(QStringLiteral("^Reading stopped after (\\d+) files$")).match(status());
    ASSERT_TRUE(stopped.hasMatch()) << qPrintable(status());
    EXPECT_GT(stopped.captured(1).toInt(), 0);
    EXPECT_LT(stopped.captured(1).toInt(), manyMembers);
    EXPECT_EQ(list()->model()->rowCount(), stopped.captured(1).toInt());
}

TEST_F(LargeArchiveTest, ExtractingA1GiBArchiveKeepsTheWindowAnswering)
{
    const QString archive = oneGiBArchive();
    ASSERT_FALSE(archive.isEmpty());
    startExtraction(archive);
    ASSERT_TRUE(waitUntil([this] { return !dialog->isVisible(); }, 300000));
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), responsiveMs) << "longest pause with the waits for a processor: " << meter.longestGapMs() << " ms";
    EXPECT_EQ(QFileInfo(path(QStringLiteral("out/zeros.bin"))).size(), oneGiB);
}

TEST_F(LargeArchiveTest, CancelInsideA1GiBMemberEndsWithinASecondAndLeavesNoPartialFile)
{
    const QString archive = oneGiBArchive();
    ASSERT_FALSE(archive.isEmpty());
    startExtraction(archive);
    // The user presses Cancel once the progress window shows the member in work.
    fArcProgress* progress = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        progress = shownProgressWindow();
        return !dialog->isVisible() || (progress && progress->findChild<QProgressBar*>(QStringLiteral("pBar1"))->value() > 0);
    }, 240000));
    ASSERT_TRUE(dialog->isVisible()) << "the run ended before Cancel could be pressed";
    const int shown = progress->findChild<QProgressBar*>(QStringLiteral("pBar1"))->value();
    EXPECT_LT(shown, progress->findChild<QProgressBar*>(QStringLiteral("pBar1"))->maximum()) << "cancelled inside the member";
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    progress->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    ASSERT_TRUE(waitUntil([this] { return !dialog->isVisible(); }, 60000));
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_TRUE(filesBelow(path(QStringLiteral("out"))).isEmpty()) << qPrintable(filesBelow(path(QStringLiteral("out"))).join(u' '));
}

} // namespace
