/*
 * Wires the line edit and buttons of a rename or new folder dialog. Every text change reruns the
 * caller's rule to enable OK, Enter goes through OK only while it is enabled, and OK checks the
 * name against IsRefused before accepting. The helper is a child of the dialog, so it lives as
 * long as the dialog, and it watches the dialog's events to keep focus in the name box.
 */
#include "folderbrowser/cNameEntry.h"

#include "folderbrowser/cDialogFont.h"
#include "platform/prompt/SystemMessageBox.h"

#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

namespace {

const QString LibraryTitle = QStringLiteral("Folvane");

} // namespace

cNameEntry::cNameEntry(QDialog* dialog, QLineEdit* txtName, QPushButton* cmdOK, QPushButton* cmdCancel,
                       QString warning, std::function<bool(const QString&)> okEnabledFor)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_txtName(txtName)
    , m_cmdOK(cmdOK)
    , m_warning(std::move(warning))
    , m_title(LibraryTitle)
    , m_okEnabledFor(std::move(okEnabledFor))
{
    // A fixed single border without minimise, maximise or close box.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size is fixed at whatever size the dialog has when the helper is attached.
    dialog->setFixedSize(dialog->size());
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    for (QWidget* control : std::initializer_list<QWidget*>{dialog, txtName, cmdOK, cmdCancel})
        control->setFont(font);
    // Runs after the Tahoma font is set, so a dialog font name set by the host takes precedence
    // over Tahoma.
    cDialogFont::ApplyTo(dialog);
    // Enter is ours alone: a disabled OK must not be pressed through the dialog's default button.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(txtName, &QLineEdit::textChanged, this, &cNameEntry::Refresh);
    connect(txtName, &QLineEdit::returnPressed, this, [this] {
        if (m_cmdOK->isEnabled())
            m_cmdOK->click();
    });
    connect(cmdOK, &QPushButton::clicked, this, &cNameEntry::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // Cancel leaves Accepted empty even if OK was pressed earlier.
        m_accepted.clear();
        m_dialog->reject();
    });
    dialog->installEventFilter(this);
    // Sets OK's state for the text the box starts with, before anything is typed.
    Refresh();
}

bool cNameEntry::IsRefused(const QString& name)
{
    // Making "." or ".." would find the folder there and report a new folder that was never made.
    if (name == u"." || name == u"..")
        return true;
    static const QString refused = QStringLiteral("\\/:?'<>");
    for (QChar c : name)
        if (refused.contains(c))
            return true;
    return false;
}

void cNameEntry::Refresh()
{
    m_cmdOK->setEnabled(m_okEnabledFor(m_txtName->text()));
}

bool cNameEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
        m_txtName->setFocus();
    // Passes the event on, so the dialog still shows and activates normally.
    return QObject::eventFilter(watched, event);
}

void cNameEntry::cmdOK_Click()
{
    const QString text = m_txtName->text();
    if (IsRefused(text)) {
        // Example: warning "New folder " and text "a:b" give "New folder 'a:b' is impossible.";
        // the dialog is not closed, so the user can correct the name.
        platform::SystemMessageBox(m_warning + u'\'' + text + u'\'' + QStringLiteral(" is impossible."), m_title,
                                   platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    m_accepted = text;
    m_dialog->accept();
}
