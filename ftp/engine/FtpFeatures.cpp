/*
 * Turns the lines of a FEAT reply into name and parameter pairs and answers questions about them,
 * alongside a list of commands refused on this connection. Parse builds the list once; every query
 * is a case-insensitive linear search through it by find, so only the first of duplicate names
 * counts. MLST and AUTH parameters are split further on demand.
 */
#include "ftp/engine/FtpFeatures.h"

#include <QRegularExpression>

namespace {

// A server that sends more lines than any server has features gets no more memory for them.
constexpr qsizetype kMaxFeatures = 256;

} // namespace

FtpFeatures FtpFeatures::Parse(const QStringList& lines)
{
    FtpFeatures features;
    features.m_known = true;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Lines past the cap are skipped, not failed: the features kept stay usable.
        if (line.isEmpty() || features.m_features.size() >= kMaxFeatures)
            continue;
        // Only the first blank separates: "REST STREAM" gives name REST and parameters STREAM,
        // while "UTF8" has empty parameters.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        Feature feature;
        feature.name = (blank < 0 ? line : line.left(blank)).toUpper();
        feature.parameters = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        features.m_features.append(feature);
    }
    return features;
}

const FtpFeatures::Feature* FtpFeatures::find(const QString& name) const
{
    for (const Feature& feature : m_features) {
        if (feature.name.compare(name, Qt::CaseInsensitive) == 0)
            return &feature;
    }
    return nullptr;
}

bool FtpFeatures::Has(const QString& name) const
{
    return find(name) != nullptr;
}

QString FtpFeatures::Parameters(const QString& name) const
{
    const Feature* feature = find(name);
    return feature ? feature->parameters : QString();
}

bool FtpFeatures::RestStream() const
{
    // "REST STREAM" is the only restart a byte offset means; "REST" alone promises no mode.
    for (const Feature& feature : m_features) {
        // Names are stored upper case, so an exact compare suffices here; "REST  STREAM" still
        // matches since empty parts are skipped.
        if (feature.name == QLatin1String("REST")
            && feature.parameters.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("STREAM"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList FtpFeatures::MlstFacts() const
{
    return mlstFacts(false);
}

QStringList FtpFeatures::MlstFactsSent() const
{
    return mlstFacts(true);
}

QStringList FtpFeatures::mlstFacts(bool sentOnly) const
{
    QStringList facts;
    // For "MLST Type*;Size*;Modify;" the facts are TYPE, SIZE and MODIFY; with sentOnly, only TYPE
    // and SIZE.
    for (QString fact : Parameters(QStringLiteral("MLST")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        fact = fact.trimmed();
        const bool sent = fact.endsWith(QLatin1Char('*'));
        if (sent)
            fact.chop(1);
        if (!fact.isEmpty() && (sent || !sentOnly))
            facts.append(fact.toUpper());
    }
    return facts;
}

void FtpFeatures::SetRefused(const QString& command)
{
    // Checked first so a command refused twice is kept once.
    if (!Refused(command))
        m_refused.append(command.toUpper());
}

bool FtpFeatures::Refused(const QString& command) const
{
    return m_refused.contains(command, Qt::CaseInsensitive);
}

bool FtpFeatures::AuthTls() const
{
    // "AUTH TLS", "AUTH TLS;SSL" or "AUTH SSL;TLS;TLS-C": the methods are separated by ";" or blanks.
    const QStringList methods = Parameters(QStringLiteral("AUTH")).split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    return methods.contains(QStringLiteral("TLS"), Qt::CaseInsensitive);
}
