#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class fNewLauncher;
}

// Makes a launcher of the user menu: a desktop entry in the link folder that starts a command
// line or opens a folder.
class fNewLauncher : public QDialog {
    Q_OBJECT

public:
    explicit fNewLauncher(const QString& folder, QWidget* parent = nullptr);
    ~fNewLauncher() override;

    // Asks for the launcher modally; the path of the entry written, empty when none was made.
    static QString Create(QWidget* parent, const QString& folder);

    // The desktop entry for a name and a command line or folder.
    static QByteArray EntryText(const QString& name, const QString& target);

private:
    void browse();
    void write();

    std::unique_ptr<Ui::fNewLauncher> ui;
    QString m_folder;
    QString m_written;
};
