#pragma once

#include <QString>
#include <QStringList>

// What a server announced in its answer to FEAT: one line per feature, the name first, then its
// parameters. Kept with the connection; a server that does not know FEAT announced nothing.
class FtpFeatures {
public:
    // The lines between the "211-" opening and the final "211 " line, as they came.
    static FtpFeatures Parse(const QStringList& lines);

    // FEAT was answered with its list (possibly empty).
    bool Known() const { return m_known; }
    bool Has(const QString& name) const;
    // The parameters of a feature ("TLS" for "AUTH TLS"); empty when absent or without any.
    QString Parameters(const QString& name) const;

    // REST with a byte offset in stream mode: a transfer may go on where it stopped.
    bool RestStream() const;
    // MLSD lists folders unless the server refused it on this connection.
    bool Mlsd() const { return Has(QStringLiteral("MLST")) && !Refused(QStringLiteral("MLSD")); }
    // The facts MLST offers, upper case, without the "*" that marks the ones it sends.
    QStringList MlstFacts() const;
    // The facts MLST sends as things stand: those marked with "*", upper case.
    QStringList MlstFactsSent() const;
    bool Utf8() const { return Has(QStringLiteral("UTF8")); }
    bool Epsv() const { return Has(QStringLiteral("EPSV")); }
    bool Eprt() const { return Has(QStringLiteral("EPRT")); }
    bool Size() const { return Has(QStringLiteral("SIZE")); }
    bool Mdtm() const { return Has(QStringLiteral("MDTM")); }
    bool AuthTls() const;
    bool Pbsz() const { return Has(QStringLiteral("PBSZ")); }
    bool Prot() const { return Has(QStringLiteral("PROT")); }

    // The server refused a command (MLSD, EPSV) it announced or we tried: not asked again while
    // the connection lasts.
    void SetRefused(const QString& command);
    bool Refused(const QString& command) const;

private:
    struct Feature {
        QString name;        // upper case
        QString parameters;  // as sent, trimmed
    };
    const Feature* find(const QString& name) const;

    QStringList mlstFacts(bool sentOnly) const;

    QList<Feature> m_features;
    QStringList m_refused;
    bool m_known = false;
};
