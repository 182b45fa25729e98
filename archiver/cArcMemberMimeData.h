#pragma once

#include <QMimeData>
#include <QStringList>

// Archive members offered to a drop target or the clipboard as files, already extracted into a
// private folder. The list file naming them travels too, for targets that hand the list back to
// the browser.
class cArcMemberMimeData : public QMimeData {
    Q_OBJECT
public:
    static constexpr const char* ListFileFormat = "application/x-duopane-member-list";

    cArcMemberMimeData(const QStringList& paths, const QString& listFile);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QStringList m_paths;
    QString m_listFile;
};
