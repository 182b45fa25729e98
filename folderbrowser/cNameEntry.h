#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;

// The name box and the two buttons of the new folder and rename dialogs: OK is enabled while the
// rule says so, Enter presses an enabled OK, and a name holding one of the characters no name may
// hold (or one of the names "." and "..") is refused with a warning while the dialog stays open for correction.
class cNameEntry : public QObject {
public:
    // warning: the text before the quoted name, as "New folder ".
    cNameEntry(QDialog* dialog, QLineEdit* txtName, QPushButton* cmdOK, QPushButton* cmdCancel, QString warning,
               std::function<bool(const QString&)> okEnabledFor);

    // The name OK accepted; empty while none was accepted or after Cancel.
    QString Accepted() const { return m_accepted; }
    // Checks the rule again (after the caller changed what it depends on).
    void Refresh();
    // The title of the warning box: the title of the component that shows the dialog.
    void SetWarningTitle(const QString& title) { m_title = title; }

    // A name holding "\", "/", ":", "?", "'", "<" or ">", and "." and "..", which name folders
    // that are there already.
    static bool IsRefused(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOK_Click();

    QDialog* m_dialog;
    QLineEdit* m_txtName;
    QPushButton* m_cmdOK;
    QString m_warning;
    QString m_title;
    std::function<bool(const QString&)> m_okEnabledFor;
    QString m_accepted;
};
