#pragma once

#include <QString>
#include <QStringList>

// What the program was started with: the places to open, or an answer to print before ending.
// Each argument is a folder, a file or an address. A local name is read against the folder the
// program was started in, a file:// address (what the desktop hands over) becomes its path, and
// every other address (ftp://, sftp://, http://, https://) stays as it was given.
class cCommandLine {
public:
    // arguments: the program's name, then what it was given; folder: the current folder.
    cCommandLine(const QStringList& arguments, const QString& folder);

    static QStringList Arguments(int argc, char** argv);
    // One argument as the address to open; empty for an empty argument.
    static QString Address(const QString& argument, const QString& folder);

    // The places to open, in the order given.
    QStringList Addresses() const { return m_addresses; }
    // Help, the version or a wrong option: Answer() prints it and the program ends.
    bool EndsAtOnce() const { return !m_answer.isEmpty(); }
    // Prints the answer (help and version on the output, a fault on the error output) and gives
    // the exit status.
    int Answer() const;
    QString AnswerText() const { return m_answer; }

    static constexpr int UsageFault = 2;

private:
    QStringList m_addresses;
    QString m_answer;
    int m_status = 0;
};
