#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace duopane::test {

// A date and time as listings show them: the user's short date and short time.
inline QString shortDateTime(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + ' ' + locale.toString(when.time(), QLocale::ShortFormat);
}

// Local time is that of a zone nine hours east of UTC while it lives, so that a UTC time taken for
// a local one shows.
class EastOfUtc {
public:
    EastOfUtc() : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) { qputenv("TZ", "JST-9"); }
    ~EastOfUtc()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
    }
    EastOfUtc(const EastOfUtc&) = delete;
    EastOfUtc& operator=(const EastOfUtc&) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};

} // namespace duopane::test
