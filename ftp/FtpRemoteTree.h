#pragma once

#include "ftp/engine/FtpTypes.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class FtpListingSource;
class FtpReplyWait;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

// The remote side of the FTP window: the folder tree grown on demand from the connection's
// listings, the file list of the folder shown, the address box and the column sort. Listing a
// folder and changing into it are operations of the connection; each step goes on when its
// operation ended, so nothing here waits. Nodes are found again by their keys after each step:
// the tree may have changed meanwhile.
class FtpRemoteTree : public QObject {
    Q_OBJECT
public:
    enum Role { KeyRole = 0x0100, TagRole, EntryRole };
    // Told whether the step succeeded.
    using Done = std::function<void(bool)>;

    FtpRemoteTree(FtpListingSource& source, FtpReplyWait& wait, QTreeWidget* tree, QTreeWidget* list, QComboBox* address,
                  QObject* parent = nullptr);

    // The host the tree's root stands for; its addresses begin "ftp://" or "sftp://", with the
    // port when it is not the protocol's own (an IPv6 address in brackets).
    void SetHost(const QString& host, FtpProtocol protocol = FtpProtocol::Ftp, int port = 0);
    bool FillFileList(QTreeWidgetItem* node);
    void ExpandNode(QTreeWidgetItem* node, Done done = {});
    void OpenFolderNode(const QString& path, bool expanded, QTreeWidgetItem* node, Done done = {});
    // The node of a path, each part listed on the way; none when a part is not there.
    void FindNodeByPath(const QString& path, std::function<void(QTreeWidgetItem*)> found);
    void BuildInitialTree(Done done);
    // False when there is no connection or no folder to refresh.
    bool RefreshFolder(Done done = {});
    // False when the folder shown has no parent.
    bool GoUp(Done done = {});
    void RemoveSubtree(QTreeWidgetItem* node);
    void ShowAddress(const QString& key);
    void SortByColumn(int column);
    // Enter in the address box: the path of the typed address is opened when the tree reaches it.
    bool OpenTypedAddress(const QString& text);
    // The child of the selected node named as a folder item of the file list.
    bool OpenListFolder(const QString& name);
    void Clear();
    QTreeWidgetItem* NodeFor(const QString& key) const { return m_nodes.value(key); }

signals:
    void Status(const QString& text);

private:
    QTreeWidgetItem* addFolderNode(QTreeWidgetItem* parent, const QString& key, const QString& text, bool link);
    void addPlaceholder(QTreeWidgetItem* node);
    void addChildren(QTreeWidgetItem* node, const QString& key);
    void changeInto(const QString& key, bool expanded, Done done);
    void findPart(QTreeWidgetItem* node, QStringList parts, std::function<void(QTreeWidgetItem*)> found);
    void forget(QTreeWidgetItem* node);
    QIcon fileIcon(const QString& name, QString& typeName);
    QIcon linkIcon(const QIcon& icon);

    FtpListingSource& m_source;
    FtpReplyWait& m_wait;
    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    QComboBox* m_address;
    QString m_host;
    // The addresses up to the folder: "ftp://host" or "sftp://host:port".
    QString m_addressStart = QStringLiteral("ftp://");
    QHash<QString, QTreeWidgetItem*> m_nodes;
    bool m_ascending = false;
    QIcon m_folderIcon;
    QIcon m_openFolderIcon;
    QString m_folderType;
    QHash<QString, QPair<QIcon, QString>> m_fileIcons;
    QHash<qint64, QIcon> m_linkIcons;
};
