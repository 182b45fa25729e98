// pop3check HOST PORT USER PASSWORD LINES [SECURITY [AUTHORITY]]: one check of one account through
// the checking window, as CheckMail runs it; prints the seconds it took and the messages fetched.
// SECURITY is none (the default), stls or ssl; AUTHORITY a PEM file of a certificate authority
// trusted besides the system's (the bench's own).
#include "common/mmEncrypt.h"
#include "mail/engine/cMailList.h"
#include "mail/engine/cMailSettings.h"
#include "mail/fCheckMail.h"
#include "platform/net/CertificateTrust.h"
#include "platform/prompt/Prompt.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Nobody is there to answer: any question means the check went wrong.
class NoAnswers : public platform::PromptService {
public:
    platform::Answer ask(const platform::Question& q) override
    {
        std::fprintf(stderr, "unexpected question: %s %s\n", qPrintable(q.title), qPrintable(q.text));
        asked = true;
        return platform::dismissedAnswer(q);
    }
    bool asked = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || argc > 8) {
        std::fprintf(stderr, "usage: pop3check HOST PORT USER PASSWORD LINES [none|stls|ssl [AUTHORITY]]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NoAnswers prompts;
    platform::setPromptService(&prompts);

    const QString security = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QStringLiteral("none");
    if (argc > 7)
        platform::CertificateTrust::AddAuthorities(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[7])));

    cMailSettings settings;
    settings.DownLines = QString::fromLocal8Bit(argv[5]).toInt();
    MailAccount account{"bench", QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]),
                        mmEncrypt::ScramblePassword(QString::fromLocal8Bit(argv[4])), QString::fromLocal8Bit(argv[2]), "1"};
    account.SetSecurity(security == QLatin1String("ssl")    ? Pop3Security::SslTls
                        : security == QLatin1String("stls") ? Pop3Security::Stls
                                                            : Pop3Security::None);
    settings.Accounts.Add(account.Record());
    cMailList list;
    fCheckMail window(list, settings);
    QElapsedTimer clock;
    clock.start();
    window.Initialize();
    window.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("%.3f %d\n", seconds, list.Count());
    return prompts.asked ? 1 : 0;
}
