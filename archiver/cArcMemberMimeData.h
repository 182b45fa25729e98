#pragma once

#include <QMimeData>
#include <QStringList>

#include <functional>
#include <optional>

// Archive members offered to a drop target or the clipboard as files. They are extracted only
// when a target asks for the files (once; the answer is kept), into a private folder. The list
// file naming them travels too, for targets that hand the list back to the browser.
class cArcMemberMimeData : public QMimeData {
    Q_OBJECT
public:
    static constexpr const char* ListFileFormat = "application/x-duopane-member-list";

    cArcMemberMimeData(std::function<QStringList()> extract, const QString& listFile);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<QStringList()> m_extract;
    QString m_listFile;
    mutable std::optional<QStringList> m_paths;
};
