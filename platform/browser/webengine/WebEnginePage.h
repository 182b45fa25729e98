#pragma once

#include "platform/browser/WebPage.h"

class QWebEngineView;

namespace platform {

// A page view over Qt WebEngine; lives in the module that is loaded with the first page.
class WebEnginePage : public WebPage {
    Q_OBJECT
public:
    explicit WebEnginePage(QWidget* parent = nullptr);

    void load(const QUrl& url) override;
    void stop() override;
    void reload() override;
    void print() override;
    void saveAs() override;
    bool isLoading() const override { return m_loading; }
    QString title() const override;
    QUrl url() const override;

private:
    QWebEngineView* m_view = nullptr;
    bool m_loading = false;
};

} // namespace platform
