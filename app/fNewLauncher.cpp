/*
 * Writes a desktop entry that starts a command line or opens a folder, placed in the folder the
 * dialog is given. OK runs write(), which cleans the name and target onto one line, picks a file
 * name not already taken and writes the text from EntryText through a save file. Create shows the
 * dialog modally and returns the path written, which write() records just before accepting. Browse
 * fills the target from a file prompt.
 */
#include "app/fNewLauncher.h"

#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"

#include "ui_fNewLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// One line of a desktop entry: no line breaks may reach the file.
QString oneLine(const QString& text)
{
    // Example: "  My\nTool " becomes "My Tool".
    QString line = text.trimmed();
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

// A folder as one quoted argument of an Exec line.
QString quotedArgument(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        // Quote, backquote, dollar and backslash get a backslash before them, as quoted arguments
        // of an Exec line require.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // A percent sign is doubled because Exec reads % as the start of a field code. Example: /a$b%c
    // becomes "/a\$b%%c".
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// A file name for the entry: no separators, and no clash with an entry already there.
QString freeEntryPath(const QString& folder, const QString& name)
{
    QString base = oneLine(name);
    // A slash would split the name into folders; a leading dot would make the file hidden, so both
    // become underscores.
    base.replace(u'/', u'_');
    if (base.startsWith(u'.'))
        base.replace(0, 1, u'_');
    QString path = QDir(folder).filePath(base + QStringLiteral(".desktop"));
    // A taken name gets a counter from 2 upward: with Notes.desktop present the entry is Notes
    // (2).desktop, then Notes (3).desktop.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).desktop").arg(base).arg(n));
    return path;
}

} // namespace

fNewLauncher::fNewLauncher(const QString& folder, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fNewLauncher>())
    , m_folder(folder)
{
    ui->setupUi(this);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &fNewLauncher::browse);
    connect(ui->cmdOK, &QPushButton::clicked, this, &fNewLauncher::write);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

fNewLauncher::~fNewLauncher() = default;

QString fNewLauncher::Create(QWidget* parent, const QString& folder)
{
    fNewLauncher dialog(folder, parent);
    platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); });
    // m_written is set only by a successful write(), so Cancel or closing the window returns an
    // empty string.
    return dialog.m_written;
}

QByteArray fNewLauncher::EntryText(const QString& name, const QString& target)
{
    const QString command = oneLine(target);
    // A target that is an existing folder is opened with xdg-open as one quoted argument; anything
    // else is written as the command line unchanged.
    const bool folder = QFileInfo(command).isDir();
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n").arg(oneLine(name));
    text += QStringLiteral("Exec=%1\n").arg(folder ? QStringLiteral("xdg-open ") + quotedArgument(command) : command);
    text += QStringLiteral("Icon=%1\nTerminal=false\n").arg(folder ? QStringLiteral("folder") : QStringLiteral("application-x-executable"));
    return text.toUtf8();
}

void fNewLauncher::browse()
{
    platform::Question question;
    question.kind = platform::QuestionKind::OpenFile;
    question.title = QStringLiteral("Program");
    question.details.insert(QStringLiteral("folder"), QStringLiteral("/usr/bin"));
    const platform::Answer answer = platform::ask(question);
    // Only choice 1 puts the chosen file in the box; any other answer leaves the typed target as
    // it was.
    if (answer.choice == 1)
        ui->txtTarget->setText(answer.value.toString());
}

void fNewLauncher::write()
{
    const QString name = oneLine(ui->txtName->text());
    const QString target = oneLine(ui->txtTarget->text());
    // The check runs on the cleaned text, so a name of only spaces or line breaks counts as empty.
    if (name.isEmpty() || target.isEmpty()) {
        platform::SystemMessageBox(QStringLiteral("Please enter a name and a command line or folder."), windowTitle(),
                                   platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // The link folder is made if it is missing; if that fails, the open below fails and the
    // warning is shown.
    QDir().mkpath(m_folder);
    const QString path = freeEntryPath(m_folder, name);
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed write
    // leaves no partial entry behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(EntryText(name, target)) < 0 || !file.commit()) {
        platform::SystemMessageBox(QStringLiteral("The shortcut could not be written to \"%1\".").arg(path), windowTitle(),
                                   platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // The path is recorded before accept() so that Create can return it.
    m_written = path;
    accept();
}
