#pragma once

#include <QString>
#include <QStringList>

// How an account's connection is secured. Accounts stored before this choice existed have none.
enum class Pop3Security {
    None = 0,   // "None (insecure)": user name and password go in clear
    Stls = 1,   // "STLS": the plain port, secured before the login; never goes on without it
    SslTls = 2, // "SSL/TLS": TLS from the start, port 995
};

// Whether the account's server was seen to offer STLS to an account checked in clear.
enum class StlsHint {
    Unknown = 0,
    Offered = 1, // not yet told in the account window
    Shown = 2,
};

// One POP3 account as the account list keeps it: its fields joined by CR LF. The password is
// stored scrambled and may be empty. Records of six fields (written before the security choice)
// read as accounts without security.
struct MailAccount {
    QString Name;
    QString Server;
    QString User;
    QString Password;
    QString Port;
    QString SavePassword = QStringLiteral("0");
    QString Security = QStringLiteral("0");
    QString Hint = QStringLiteral("0");

    static constexpr quint16 PlainPort = 110;
    static constexpr quint16 TlsPort = 995;

    static MailAccount FromRecord(const QString& record)
    {
        const QStringList f = record.split(QStringLiteral("\r\n"));
        return {f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5, QStringLiteral("0")),
                f.value(6, QStringLiteral("0")), f.value(7, QStringLiteral("0"))};
    }

    QString Record() const
    {
        return QStringList{Name, Server, User, Password, Port, SavePassword, Security, Hint}.join(QStringLiteral("\r\n"));
    }

    // The port stored, or the security's own port when the stored one is 0 or not a number.
    quint16 PortNumber() const
    {
        bool ok = false;
        const uint port = Port.trimmed().toUInt(&ok);
        return ok && port > 0 && port <= 65535 ? quint16(port) : DefaultPort(SecurityKind());
    }

    static quint16 DefaultPort(Pop3Security security) { return security == Pop3Security::SslTls ? TlsPort : PlainPort; }

    bool SavesPassword() const { return SavePassword == QLatin1String("1"); }

    // An unknown value reads as the strictest choice there is, never as none.
    Pop3Security SecurityKind() const
    {
        const QString s = Security.trimmed();
        if (s.isEmpty() || s == QLatin1String("0"))
            return Pop3Security::None;
        return s == QLatin1String("1") ? Pop3Security::Stls : Pop3Security::SslTls;
    }
    void SetSecurity(Pop3Security security) { Security = QString::number(int(security)); }

    StlsHint HintKind() const { return StlsHint(qBound(0, Hint.toInt(), 2)); }
    void SetHint(StlsHint hint) { Hint = QString::number(int(hint)); }
};
