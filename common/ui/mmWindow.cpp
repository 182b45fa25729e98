/*
 * Helpers that place, centre, re-parent, re-font and redraw windows. Centring goes through one
 * routine that puts a window's centre on a point, using the frame size once the window has been
 * shown. Each helper does nothing when given a null window.
 */
#include "common/ui/mmWindow.h"


#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mmWindow {
namespace {

void centreOn(QWidget* window, const QPoint& centre)
{
    // The frame of a window that was never shown is not known yet; its inner size stands in.
    const QSize size = window->isVisible() ? window->frameGeometry().size() : window->size();
    // Example: a 400 by 300 frame centred on (960, 540) moves to (760, 390).
    window->move(centre - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

void CenterOnScreen(QWidget* window)
{
    if (!window)
        return;
    // A window that is not on any screen yet is centred on the primary screen.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        centreOn(window, screen->availableGeometry().center());
}

void CenterOnOwner(QWidget* window, QWidget* owner)
{
    if (!window)
        return;
    if (!owner) {
        CenterOnScreen(window);
        return;
    }
    QWidget* ownerWindow = owner->window();
    // The window is centred on the owner's whole top-level window, frame included, even when owner
    // is a child control.
    centreOn(window, ownerWindow->frameGeometry().center());
}

void SetTopmost(QWidget* window, bool topmost)
{
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Changing a window's flags hides it; it comes back where it was.
    if (visible)
        window->show();
}

void SetParentWindow(QWidget* window, QWidget* host, bool sizeToHost)
{
    if (!window || !host || window == host)
        return;
    const bool ownWindow = window->isWindow();
    // A top-level window stays a separate window owned by host; a child widget is embedded in
    // host.
    window->setParent(host, ownWindow ? window->windowFlags() | Qt::Window : Qt::Widget);
    if (sizeToHost)
        window->resize(host->width() * 6 / 10, host->height() * 6 / 10);
    if (ownWindow)
        CenterOnOwner(window, host);
    else
        window->move((host->width() - window->width()) / 2, (host->height() - window->height()) / 2);
}

void SetFontName(QWidget* window, const QString& fontName)
{
    if (!window || fontName.isEmpty())
        return;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        QFont font = control->font();
        // Controls whose font has no family or no point size (for example, one set in pixels) are
        // left alone.
        if (font.family().isEmpty() || font.pointSizeF() <= 0)
            continue;
        font.setFamily(fontName);
        control->setFont(font);
        control->update();
    }
}

void RedrawWindow(QWidget* window)
{
    if (!window)
        return;
    window->repaint();   // drawn now, without letting other events run
}

} // namespace mmWindow
