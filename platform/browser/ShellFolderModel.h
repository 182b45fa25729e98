#pragma once

#include "platform/browser/FolderLoader.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/ShellChangeHub.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QTimer>

#include <optional>

namespace platform {

// The items of one shell folder for the folder view: Name, Size, Type and Modified columns. A
// file-system folder is read by a FolderLoader in batches and kept current by the folder's change
// notifications; virtual folders (Computer, Trash, Control Panel…) are listed through the
// namespace. Type names and icons are worked out only when a row is drawn, thumbnails of images
// on a worker and only for rows that are drawn. In a folder on a share that may hang, whatever
// reads the disk for a drawn row or a change runs off the window's thread.
class ShellFolderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SizeColumn, TypeColumn, ModifiedColumn, ColumnCount };

    explicit ShellFolderModel(QObject* parent = nullptr);
    ~ShellFolderModel() override;

    // Starts listing a folder; rows arrive from the event loop (at once for virtual folders).
    void setFolder(const ItemIdList& folder);
    const ItemIdList& folder() const { return m_folder; }
    // The file-system path of the folder with its trailing "/"; "" for a virtual folder.
    const QString& folderPath() const { return m_path; }
    bool isLoading() const { return m_loading; }
    void reload();
    // Stops a listing under way; what was listed stays.
    void stop();

    QString name(int row) const;
    bool isFolder(int row) const;
    quint64 size(int row) const;
    // What a row adds to the folder's total: its own size, so a link counts as a link.
    quint64 ownSize(int row) const;
    // The item's full list (folder + child).
    ItemIdList itemIdList(int row) const;
    // The row of a name (exact), -1 when none.
    int rowOfName(const QString& name) const;
    // Thumbnails replace the icons of images.
    void setThumbnails(bool on);

    // "12 KB" as the folder view writes sizes.
    static QString sizeText(quint64 bytes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // The whole folder is listed (or could not be read).
    void loaded();
    // The folder itself was removed or moved away while shown.
    void folderGone();
    // Files were dropped on the folder or on one of its subfolders; the host copies or moves them.
    // sourceAsks: the drag's source asks its own question once they land (LandedListFile).
    void filesDropped(const QStringList& paths, const QString& targetFolder, Qt::DropAction action, bool sourceAsks);

private:
    struct Item {
        QString name;
        ItemIdList child;    // virtual items; file-system items are named by their path
        quint64 size = 0;
        quint64 ownSize = 0;
        qint64 modified = 0;
        bool folder = false;
        mutable int icon = -1;
        mutable QString type;
        mutable bool thumbnailAsked = false;
    };

    static Item itemOf(const FolderEntry& entry);
    void clear();
    void append(const QList<FolderEntry>& entries);
    void finishLoad();
    void listVirtual();
    void listResults();
    void showListed(const QList<Item>& items);
    void noteGoneResult(const ShellChange& change);
    void dropGoneResults();
    void onChange(const ShellChange& change);
    QString childName(const ItemIdList& item) const;
    void applyChanges();
    void applyEntries(const QList<QPair<QString, std::optional<FolderEntry>>>& entries);
    void askTypes(const Item& item) const;
    void lookUpTypes();
    void removeRowsOf(QList<int> rows);
    void insertItems(const QList<Item>& items);
    bool describe(const Item& item) const;
    int iconOf(const Item& item) const;
    QString typeOf(const Item& item) const;
    QString fullPath(const Item& item) const;
    QVariant decoration(const Item& item, int row) const;
    void askThumbnail(const Item& item, int row) const;
    bool lessThan(const Item& a, const Item& b) const;
    void watch(bool on);

    ItemIdList m_folder;
    QString m_path;
    QList<Item> m_items;
    mutable QHash<QString, int> m_rowOfName;   // rebuilt lazily after rows move
    mutable bool m_namesStale = true;
    QSet<QString> m_changedNames; // waiting for the next batch
    QSet<QByteArray> m_goneResults;
    QTimer m_changeBatch;
    FolderLoader m_loader;
    bool m_loading = false;
    bool m_watching = false;
    bool m_mayHang = false;       // the folder is on a share that may hang
    mutable QStringList m_typesWanted;     // names whose types and icons are to be looked up off the thread
    mutable QSet<QString> m_typesAsked;    // and those on their way
    mutable QTimer m_typeBatch;
    bool m_thumbnails = false;
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QHash<QString, QImage> m_thumbs;
    mutable QHash<QString, FileTypes::Description> m_typeOfSuffix;
    quint64 m_generation = 0;
};

} // namespace platform
