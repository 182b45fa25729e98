#pragma once

#include <QUrl>
#include <QWidget>

namespace platform {

// What the browser control needs of a web page view. The web engine lives in a module of its own
// that is loaded the first time a panel shows a page, so a panel that only shows folders never
// pays for it; without the module a plain text view stands in.
class WebPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual void print() = 0;
    virtual void saveAs() = 0;
    virtual bool isLoading() const = 0;
    virtual QString title() const = 0;
    virtual QUrl url() const = 0;

signals:
    void loadStarted();
    void loadProgress(int percent);
    void loadFinished(bool ok);
    void titleChanged(const QString& title);
    // The page moved by itself (a link was followed).
    void urlChanged(const QUrl& url);
    // The text a browser shows in its status bar, such as the address under the mouse.
    void statusTextChanged(const QString& text);
};

} // namespace platform
