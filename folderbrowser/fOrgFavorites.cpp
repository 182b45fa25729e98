/*
 * Runs the Organize Favorites dialog: a tree of the Favorites folder with commands to make a
 * folder, rename, move, and send an item to the Trash. Each command works on the item chosen in
 * the tree, a path whose folders end in a slash. Afterwards the command refills the tree through
 * refresh, which selects the path given. Rename, Move and Delete are enabled only while an item
 * other than the Favorites folder is chosen. Renames and moves both go through moveItem, which
 * refuses an existing target.
 */
#include "folderbrowser/fOrgFavorites.h"

#include "common/mmFile.h"
#include "folderbrowser/cFavoritesFolder.h"
#include "platform/core/FileName.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/shell/Trash.h"
#include "ui_fOrgFavorites.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

#include <cstdio>

namespace {

// Renames or moves one item; an existing item of the new name is never replaced.
bool moveItem(const QString& from, const QString& to)
{
    // Refused when the target exists or Holds rejects it, so neither a rename nor a move replaces
    // an item.
    if (QFileInfo::exists(to) || !cFavoritesFolder::Holds(to))
        return false;
    // std::rename takes the paths in the platform's file name encoding and returns 0 on success.
    return std::rename(platform::EncodeFileName(from).constData(), platform::EncodeFileName(to).constData()) == 0;
}

void warn(const QString& text)
{
    platform::SystemMessageBox(text, QStringLiteral("Folvane"), platform::MB_OK | platform::MB_ICONWARNING);
}

// The folders an item may move into: every folder of the Favorites but the item itself and those
// below it, named as "Favorites/…".
QStringList targetsFor(const QString& item, QStringList* paths)
{
    QStringList names;
    const QString favorites = cFavoritesFolder::Path();
    QStringList folders = {favorites};
    // A breadth-first walk: the list grows while it is read. The subfolders of each folder, sorted
    // by name ignoring case and without symbolic links, are appended with a trailing slash.
    for (int i = 0; i < folders.size(); ++i) {
        const QString folder = folders[i];
        // Only a folder item (ending in a slash) excludes anything: for the item ".../News/", both
        // ".../News/" and ".../News/Old/" are left out, though their subfolders are still walked.
        if (!folder.startsWith(item) || !item.endsWith(u'/')) {
            // paths and names grow together, so an index into the names finds its path.
            paths->append(folder);
            // The Favorites folder itself shows as "Favorites/", and every other folder as
            // "Favorites/" followed by its path below it.
            names.append(QStringLiteral("Favorites/") + folder.mid(favorites.size()));
        }
        const QDir dir(folder);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase))
            folders.append(folder + sub + u'/');
    }
    return names;
}

} // namespace

void fOrgFavorites::OrganizeFavorites(QWidget* owner)
{
    if (cFavoritesFolder::Path().isEmpty())
        return;
    fOrgFavorites dialog(owner);
    platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); });
}

fOrgFavorites::fOrgFavorites(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::fOrgFavorites>())
{
    ui->setupUi(this);
    connect(ui->cmdNewFolder, &QPushButton::clicked, this, &fOrgFavorites::cmdNewFolder_Click);
    connect(ui->cmdRename, &QPushButton::clicked, this, &fOrgFavorites::cmdRename_Click);
    connect(ui->cmdMove, &QPushButton::clicked, this, &fOrgFavorites::cmdMove_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &fOrgFavorites::cmdDelete_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->TV, &QTreeWidget::currentItemChanged, this, &fOrgFavorites::updateCommands);
    // Fills the tree with nothing to select and sets the first state of the buttons.
    refresh({});
}

fOrgFavorites::~fOrgFavorites() = default;

QString fOrgFavorites::selectedItem() const
{
    const QString path = cFavoritesFolder::PathOf(ui->TV->currentItem());
    // The Favorites folder itself is not an item to rename, move or delete.
    return path == cFavoritesFolder::Path() ? QString() : path;
}

void fOrgFavorites::refresh(const QString& selectPath)
{
    cFavoritesFolder::FillTree(ui->TV, true, selectPath);
    updateCommands();
}

void fOrgFavorites::updateCommands()
{
    const bool item = !selectedItem().isEmpty();
    ui->cmdRename->setEnabled(item);
    ui->cmdMove->setEnabled(item);
    ui->cmdDelete->setEnabled(item);
}

void fOrgFavorites::cmdNewFolder_Click()
{
    // In the chosen folder, or beside the chosen favorite.
    const QString chosen = cFavoritesFolder::PathOf(ui->TV->currentItem());
    // A folder item gets the new folder inside it, and a favorite file gets it beside itself; an
    // empty result falls back to the Favorites folder.
    const QString folder = cFavoritesFolder::IsFolderItem(ui->TV->currentItem()) ? chosen : mmFile::ParentPart(chosen);
    const QString made = cFavoritesFolder::AskNewFolder(folder.isEmpty() ? cFavoritesFolder::Path() : folder);
    if (!made.isEmpty())
        refresh(made);
}

void fOrgFavorites::cmdRename_Click()
{
    const QString item = selectedItem();
    if (item.isEmpty())
        return;
    // A folder's trailing slash is dropped for the rename. It is remembered so that ".url" is
    // added back only for files and a renamed folder is reselected with its slash.
    const bool folder = item.endsWith(u'/');
    const QString path = mmFile::StripTrailingSeparator(item);
    const QString oldName = cFavoritesFolder::ShownName(mmFile::LastPart(path));
    const std::optional<QString> name = platform::InputBox(QStringLiteral("New name:"), QStringLiteral("Rename"), oldName);
    // Cancel, an empty name or the unchanged name does nothing.
    if (!name || *name == oldName || name->isEmpty())
        return;
    if (!cFavoritesFolder::IsValidName(*name)) {
        cFavoritesFolder::RefuseName(*name);
        return;
    }
    // A favorite file gets the ".url" suffix back on its new name, in the same parent folder; a
    // folder gets no suffix.
    const QString target = mmFile::ParentPart(path) + *name + (folder ? QString() : QStringLiteral(".url"));
    if (!moveItem(path, target)) {
        warn(QStringLiteral("'") + oldName + QStringLiteral("' cannot be renamed to '") + *name + QStringLiteral("'."));
        return;
    }
    refresh(folder ? target + u'/' : target);
}

void fOrgFavorites::cmdMove_Click()
{
    const QString item = selectedItem();
    if (item.isEmpty())
        return;
    QStringList paths;
    QInputDialog chooser(this);
    chooser.setWindowTitle(QStringLiteral("Move to Folder"));
    chooser.setLabelText(QStringLiteral("Move the selected item into:"));
    // targetsFor fills paths in the same order as the names it returns.
    chooser.setComboBoxItems(targetsFor(item, &paths));
    chooser.setComboBoxEditable(false);
    if (platform::ShowModal(&chooser, chooser.windowTitle(), [&chooser] { return chooser.exec(); }) != QDialog::Accepted)
        return;
    // The chosen text is looked up among the combo items to get back the index into paths.
    const qsizetype index = chooser.comboBoxItems().indexOf(chooser.textValue());
    if (index < 0)
        return;
    const QString path = mmFile::StripTrailingSeparator(item);
    const QString target = paths[index] + mmFile::LastPart(path);
    // Moving an item into the folder it is already in gives the same path and does nothing.
    if (target == path)
        return;
    if (!moveItem(path, target)) {
        warn(QStringLiteral("'") + cFavoritesFolder::ShownName(mmFile::LastPart(path))
             + QStringLiteral("' cannot be moved there: an item of that name is there already."));
        return;
    }
    refresh(item.endsWith(u'/') ? target + u'/' : target);
}

void fOrgFavorites::cmdDelete_Click()
{
    const QString item = selectedItem();
    if (item.isEmpty())
        return;
    const QString path = mmFile::StripTrailingSeparator(item);
    const QString question = QStringLiteral("Are you sure you want to move '")
        + cFavoritesFolder::ShownName(mmFile::LastPart(path)) + QStringLiteral("' to the Trash?");
    if (platform::SystemMessageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    int error = 0;
    // Any outcome other than Trashed brings a warning.
    if (platform::Trash::moveToTrash(platform::EncodeFileName(path), &error) != platform::Trash::Outcome::Trashed)
        warn(QStringLiteral("'") + cFavoritesFolder::ShownName(mmFile::LastPart(path)) + QStringLiteral("' cannot be deleted."));
    // The tree is refilled in either case, selecting the parent of the item.
    refresh(mmFile::ParentPart(path));
}
