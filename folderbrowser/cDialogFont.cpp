/*
 * Keeps one font name for the whole process in a function-local static; it is empty until SetName,
 * and ApplyTo does nothing while it is empty.
 */
#include "folderbrowser/cDialogFont.h"

#include "common/ui/mmWindow.h"

namespace {

QString& fontName()
{
    static QString name;
    return name;
}

} // namespace

QString cDialogFont::Name()
{
    return fontName();
}

void cDialogFont::SetName(const QString& name)
{
    fontName() = name;
}

void cDialogFont::ApplyTo(QWidget* window)
{
    if (!fontName().isEmpty())
        mmWindow::SetFontName(window, fontName());
}
