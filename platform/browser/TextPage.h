#pragma once

#include "platform/browser/WebPage.h"

class QTextBrowser;

namespace platform {

// The page view used when the web engine module is not installed: local HTML and text files are
// shown as rich or plain text; other addresses fail to load.
class TextPage : public WebPage {
    Q_OBJECT
public:
    explicit TextPage(QWidget* parent = nullptr);

    void load(const QUrl& url) override;
    void stop() override {}
    void reload() override { load(m_url); }
    void print() override {}
    void saveAs() override {}
    bool isLoading() const override { return false; }
    QString title() const override { return m_title; }
    QUrl url() const override { return m_url; }

private:
    QTextBrowser* m_view = nullptr;
    QUrl m_url;
    QString m_title;
};

} // namespace platform
