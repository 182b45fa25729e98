// folvane-demo [address] [--shot FILE]: one folder browser panel on its own, for trying it out;
// with --shot it saves a picture of the panel once the address is shown and quits.
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/WidgetPromptService.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::WidgetPromptService prompts;
    platform::setPromptService(&prompts);
    const QStringList args = app.arguments().mid(1);
    const int shotAt = int(args.indexOf(QStringLiteral("--shot")));
    const QString shot = shotAt >= 0 ? args.value(shotAt + 1) : QString();
    const QString address = args.isEmpty() || shotAt == 0 ? QDir::homePath() : args.first();
    const int style = args.contains(QStringLiteral("--details")) ? 1 : (args.contains(QStringLiteral("--icons")) ? 0 : 3);

    BrivoFolderBrowser panel;
    panel.resize(720, 520);
    panel.SwitchView(style);
    panel.Activate();
    panel.show();
    panel.ThisGotFocus();
    panel.NavigateTV(address);
    if (!shot.isEmpty()) {
        QObject::connect(&panel, &BrivoFolderBrowser::NotifyURL, &panel, [&] {
            QTimer::singleShot(1500, &panel, [&] {
                panel.grab().save(shot);
                app.quit();
            });
        });
    }
    return app.exec();
}
