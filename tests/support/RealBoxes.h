#pragma once

#include "platform/ui/WidgetPromptService.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace duopane::test {

// Shows real boxes for the length of a test, then puts the script back.
class RealBoxes {
public:
    RealBoxes() { platform::setPromptService(&m_widgets); }
    ~RealBoxes() { platform::setPromptService(&prompt()); }

private:
    platform::WidgetPromptService m_widgets;
};

inline QList<QPushButton*> visibleButtons(QWidget* box)
{
    QList<QPushButton*> shown;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->isVisible())
            shown.append(b);
    return shown;
}

// Acts on the box as soon as it is open.
inline void whenBoxOpens(std::function<void(QMessageBox*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start(10);
}

} // namespace duopane::test
