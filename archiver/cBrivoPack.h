#pragma once

#include <QString>

class QWidget;

// The archiver the main program creates once: which files it can browse, the archive browser,
// the packing dialog and the settings. Only strings, numbers and the parent window cross in;
// it answers through return values.
class cBrivoPack {
public:
    cBrivoPack();
    ~cBrivoPack();
    cBrivoPack(const cBrivoPack&) = delete;
    cBrivoPack& operator=(const cBrivoPack&) = delete;

    // True while the archive browser is open.
    bool IsBusy() const;
    void SetFont(const QString& sFontName, quint32 hFont);
    // Shows the archiver settings modally.
    void Configure();
    // True when any packer is allowed and present.
    bool CanCreateArchive() const;
    // Opens the packing dialog on sArcList (names below sArcDir, CR LF between); always false.
    bool CreateArchive(const QString& sArcFile, const QString& sArcDir, const QString& sArcList,
        QWidget* fParent = nullptr);
    // Opens the archive browser on the archive; false tells the caller to open it some other way.
    bool OpenArchive(const QString& sArcFile, QString sArcDir, QWidget* fParent = nullptr);
    // Whether the archive can be browsed; nArcMode gets its kind bit. An unreadable archive of
    // an available kind is always reported; a kind not available only when bMsg is set.
    bool CanOpenArchive(const QString& sArcFile, qint32* nArcMode = nullptr, bool bMsg = false) const;
    void SetTempDir(const QString& sTempDir);

    // The kind bit an archive's extension names (the last one: x.tar.gz is of the TAR family);
    // 0 for a name that is no archive.
    static qint32 KindOfName(const QString& sArcFile);
    // The kind by name or, when the name says nothing, by the file's first bytes (a few KiB are
    // read); 0 for a file that is no archive. The check behind Pack and Unpack.
    static qint32 KindOfFile(const QString& sArcFile);

private:
    void detectLibraries();

    bool m_unloading = false;
};
