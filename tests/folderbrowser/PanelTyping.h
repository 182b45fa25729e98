#pragma once

#include "folderbrowser/BrivoFolderBrowser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace duopane::test {

// Types an address into a panel's address box and presses Enter, as a user does.
inline void typeAddress(BrivoFolderBrowser& panel, const QString& text)
{
    QLineEdit* edit = panel.addressBox()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace duopane::test
