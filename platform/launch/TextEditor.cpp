/*
 * Opens a file in the default plain-text application, putting the path wherever its argument list
 * holds %f, %F, %u or %U; without a usable application, the file goes to OpenWithDesktop.
 */
#include "platform/launch/TextEditor.h"

#include "platform/launch/DefaultApplications.h"
#include "platform/launch/Launch.h"

#include <QProcess>

namespace platform {

bool OpenInTextEditor(const QString& path)
{
    const ApplicationEntry editor = DefaultApplication(QStringLiteral("text/plain"));
    if (!editor.usable())
        return OpenWithDesktop(path);
    QStringList arguments;
    bool placed = false;
    for (const QString& part : editor.exec.mid(1)) {
        if (part == u"%f" || part == u"%F" || part == u"%u" || part == u"%U") {
            arguments.append(path);
            placed = true;
        } else if (!(part.size() == 2 && part.startsWith(u'%'))) {
            arguments.append(part);
        }
    }
    // An argument list with no file code still gets the path at its end.
    if (!placed)
        arguments.append(path);
    return QProcess::startDetached(editor.program, arguments);
}

} // namespace platform
