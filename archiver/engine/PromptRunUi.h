#pragma once

#include "archiver/engine/ArcRunUi.h"

// The ui of a run nobody watches: it shows nothing, never cancels, and asks for a password with the
// masked input box of the prompt service (question, with %1 the member's name).
class PromptRunUi : public ArcRunUi {
public:
    explicit PromptRunUi(QString question) : m_question(std::move(question)) {}

    void Open(const QString&, const QString&) override {}
    void SetPrg1(qint64, qint64) override {}
    void Summary(const QString&) override {}
    void Action(const QString&) override {}
    void CurrentFile(const QString&, const QString&) override {}
    bool Canceled() const override { return false; }
    void Close() override {}
    std::optional<QString> Password(const QString& memberName) override;

private:
    QString m_question;
};
