#pragma once

#include "app/find/engine/FindCriteria.h"
#include "common/Result.h"

#include <QObject>

#include <optional>

namespace Ui {
class fFind;
}

// The find window's form: reads the criteria from its controls and puts them back (an earlier
// search), keeps each limit's box enabled with its check box, and words what is wrong with the
// form under the box it is about. Names and text are checked as they are typed.
class cFindForm : public QObject {
    Q_OBJECT
public:
    explicit cFindForm(Ui::fFind& ui, QObject* parent = nullptr);

    // The criteria; nothing when the form cannot be read (what is wrong is shown).
    std::optional<FindCriteria> Read();
    void Show(const FindCriteria& criteria);
    // Shows an error of the search engine under its box.
    void ShowError(const common::Error& error);
    void ClearErrors();
    static QString ErrorText(const common::Error& error);

private:
    void connectLimits();
    void checkNames();
    void checkText();
    std::optional<qint64> readSize(bool enabled, const QString& text, int unit, bool* ok) const;

    Ui::fFind& ui;
};
