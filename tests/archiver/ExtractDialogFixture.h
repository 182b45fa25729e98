#pragma once

#include "archiver/engine/cArchiveSession.h"
#include "archiver/fArcUnPack.h"
#include "tests/archiver/ArchiveFixture.h"

#include <QString>

#include <memory>

namespace duopane::test {

// The extraction dialog opened on an archive as the archive browser opens it: the archive and its
// kind current, the target folder and the selection handed over, the window shown (not modally).
class ExtractDialogFixture : public ArchiveFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    fArcUnPack& open(const QString& archive, qint32 kind, const QString& target, const QString& selection);
    template <class Control>
    Control* control(const QString& name) const
    {
        Control* found = dialog->findChild<Control*>(name);
        EXPECT_TRUE(found) << qPrintable(name);
        return found;
    }
    // The user's choices: optExtract(extract), the pattern for "&Files", the two options.
    void choose(int extract, bool useFolderNames, bool yesToAll = true, const QString& pattern = {});
    // Presses OK; the dialog runs the extraction (on a worker) and closes when it has ended.
    void pressOK();
    // Remounts a mounted folder read-only; false (with the reason) when that is refused.
    bool makeReadOnly(const QString& relative, QString* reason);

    cArchiveSession session;  // the browser's archive, as the dialog gets it
    std::unique_ptr<fArcUnPack> dialog;
};

} // namespace duopane::test
