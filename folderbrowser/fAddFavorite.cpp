/*
 * Shows the Add Favorite dialog and writes an Internet shortcut for a title and address into a
 * folder of the Favorites. The static AddFavorite builds the dialog and runs it modally through
 * the platform prompt layer. Only when it is accepted does it write the address under the URL key
 * of the InternetShortcut section of the file the dialog chose. The constructor proposes a name
 * from the title, fills the folder tree and keeps OK enabled while the name has text; cmdOK_Click
 * settles the file path and asks before an existing file is replaced.
 */
#include "folderbrowser/fAddFavorite.h"

#include "common/mmFile.h"
#include "folderbrowser/cFavoritesFolder.h"
#include "platform/core/ProfileFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "ui_fAddFavorite.h"

#include <QFileInfo>

namespace {

// A page title may hold characters a file name cannot; the address stands in for a missing title.
QString nameFor(const QString& title, const QString& address)
{
    // A title of only spaces counts as missing, so the trimmed address is used instead.
    QString name = (title.trimmed().isEmpty() ? address : title).trimmed();
    // A slash would turn the name into a path, and a zero character cannot be in a file name: the
    // address "/home/a" becomes "-home-a".
    name.replace(u'/', u'-').remove(QChar(0));
    // "." and ".." name folders, not files, so they give "" and OK starts disabled.
    return name == u"." || name == u".." ? QString() : name;
}

} // namespace

QString fAddFavorite::AddFavorite(QWidget* owner, const QString& title, const QString& address)
{
    // Without a Favorites folder no dialog is shown and "" is returned.
    if (cFavoritesFolder::Path().isEmpty())
        return {};
    fAddFavorite dialog(owner, title, address);
    const bool accepted = platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); })
        == QDialog::Accepted;
    QString written;
    // The result of the write decides: a failed write leaves "" even after OK.
    if (accepted && platform::WritePrivateProfileString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"),
                                                         address, dialog.ShortcutPath()))
        written = dialog.ShortcutPath();
    return written;
}

fAddFavorite::fAddFavorite(QWidget* owner, const QString& title, const QString& address)
    : QDialog(owner)
    , ui(std::make_unique<Ui::fAddFavorite>())
{
    ui->setupUi(this);
    ui->txtName->setText(nameFor(title, address));
    ui->txtName->selectAll();
    cFavoritesFolder::FillTree(ui->TV, false);
    connect(ui->txtName, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui->cmdOK->setEnabled(!text.trimmed().isEmpty());
    });
    // The textChanged handler runs only on later edits, so the first state of OK is set here from
    // the proposed name.
    ui->cmdOK->setEnabled(!ui->txtName->text().isEmpty());
    connect(ui->cmdOK, &QPushButton::clicked, this, &fAddFavorite::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdNewFolder, &QPushButton::clicked, this, &fAddFavorite::cmdNewFolder_Click);
}

fAddFavorite::~fAddFavorite() = default;

QString fAddFavorite::chosenFolder() const
{
    const QString folder = cFavoritesFolder::PathOf(ui->TV->currentItem());
    // An empty path from PathOf falls back to the Favorites folder itself.
    return folder.isEmpty() ? cFavoritesFolder::Path() : folder;
}

void fAddFavorite::cmdOK_Click()
{
    const QString name = ui->txtName->text().trimmed();
    // A name that already is an Internet shortcut name is kept; otherwise ".url" is added, so
    // "News" becomes "News.url".
    const QString fileName = mmFile::IsUrlShortcut(name) ? name : name + QStringLiteral(".url");
    const QString path = chosenFolder() + fileName;
    // A name refused by IsValidName, or a path refused by Holds, is reported by RefuseName and the
    // dialog stays open.
    if (!cFavoritesFolder::IsValidName(name) || !cFavoritesFolder::Holds(path)) {
        cFavoritesFolder::RefuseName(name);
        return;
    }
    if (QFileInfo::exists(path)) {
        const QString question = u'\'' + cFavoritesFolder::ShownName(fileName)
            + QStringLiteral("' is already in your Favorites. Do you want to replace it?");
        if (platform::SystemMessageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION)
            != platform::IDYES)
            return;
    }
    // The path is kept only on acceptance; AddFavorite reads it back through ShortcutPath.
    m_shortcutPath = path;
    accept();
}

void fAddFavorite::cmdNewFolder_Click()
{
    // The folder is made inside the folder chosen in the tree; the tree is refilled and selects
    // it, and nothing changes when AskNewFolder gives "".
    const QString made = cFavoritesFolder::AskNewFolder(chosenFolder());
    if (!made.isEmpty())
        cFavoritesFolder::FillTree(ui->TV, false, made);
}
