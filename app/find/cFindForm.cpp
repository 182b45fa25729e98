/*
 * Connects the find window's controls to the search criteria. The constructor makes each limit's
 * boxes follow their check box and checks the name and text patterns as they are typed, showing
 * any compile error in the label under the box. Read gathers every control into a FindCriteria and
 * gives nothing when a size cannot be parsed. Show does the reverse for a stored search. ShowError
 * sends an engine error to the label of its field and brings forward the tab that holds it.
 */
#include "app/find/cFindForm.h"

#include "app/find/engine/FindError.h"
#include "app/find/engine/cNameMatcher.h"
#include "app/find/engine/cTextMatcher.h"

#include "ui_fFind.h"

#include <QDateTime>

#include <cmath>

namespace {

void showUnder(QLabel* label, const QString& text)
{
    label->setText(text);
    // The label is hidden when the text is empty, so clearing an error also removes the space it
    // takes.
    label->setVisible(!text.isEmpty());
}

// A size and its unit as the form shows it: the largest unit that keeps a whole number.
std::pair<QString, int> sizeText(qint64 bytes)
{
    int unit = 0;
    // Each step divides by 1024 only while the division is exact, up to unit 3. 3145728 becomes 3
    // with unit 2, while 1536 stays 1536 with unit 0. Without the zero test, 0 would run up to
    // unit 3.
    while (unit < 3 && bytes != 0 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return {QString::number(bytes), unit};
}

} // namespace

cFindForm::cFindForm(Ui::fFind& form, QObject* parent) : QObject(parent), ui(form)
{
    connectLimits();
    connect(ui.cmbNames, &QComboBox::editTextChanged, this, &cFindForm::checkNames);
    connect(ui.chkNamesRegex, &QCheckBox::toggled, this, &cFindForm::checkNames);
    connect(ui.cmbText, &QComboBox::editTextChanged, this, &cFindForm::checkText);
    connect(ui.chkTextRegex, &QCheckBox::toggled, this, &cFindForm::checkText);
    const QDateTime now = QDateTime::currentDateTime();
    // By default the date limits cover the last seven days up to now.
    ui.dtpAfter->setDateTime(now.addDays(-7));
    ui.dtpBefore->setDateTime(now);
}

void cFindForm::connectLimits()
{
    const std::pair<QCheckBox*, QList<QWidget*>> pairs[] = {
        {ui.chkMinSize, {ui.txtMinSize, ui.cmbMinUnit}}, {ui.chkMaxSize, {ui.txtMaxSize, ui.cmbMaxUnit}},
        {ui.chkAfter, {ui.dtpAfter}}, {ui.chkBefore, {ui.dtpBefore}}, {ui.chkDepth, {ui.spnDepth}}};
    for (const auto& [check, boxes] : pairs) {
        for (QWidget* box : boxes) {
            // The boxes take the check box's current state first, because toggled fires only on
            // later changes.
            box->setEnabled(check->isChecked());
            connect(check, &QCheckBox::toggled, box, &QWidget::setEnabled);
        }
    }
}

void cFindForm::checkNames()
{
    const auto compiled = cNameMatcher::Compile(ui.cmbNames->currentText(), ui.chkNamesRegex->isChecked());
    showUnder(ui.lblNamesError, compiled ? QString() : ErrorText(compiled.error()));
}

void cFindForm::checkText()
{
    FindCriteria criteria;
    criteria.Text = ui.cmbText->currentText();
    criteria.TextRegex = ui.chkTextRegex->isChecked();
    // An empty text is no search for text, so no error is shown and nothing is compiled.
    if (criteria.Text.isEmpty()) {
        showUnder(ui.lblTextError, {});
        return;
    }
    // The whole criteria are passed, as Compile takes them; only the text and its regex flag are
    // filled.
    const auto compiled = cTextMatcher::Compile(criteria);
    showUnder(ui.lblTextError, compiled ? QString() : ErrorText(compiled.error()));
}

std::optional<qint64> cFindForm::readSize(bool enabled, const QString& text, int unit, bool* ok) const
{
    // A limit that is off gives no value and leaves the shared flag alone.
    if (!enabled)
        return std::nullopt;
    bool number = false;
    // The system locale is tried first (such as "2,5" where the comma is the decimal sign), then
    // the C locale, so "2.5" is read everywhere.
    const double value = QLocale::system().toDouble(text.trimmed(), &number);
    const double plain = number ? value : text.trimmed().toDouble(&number);
    // The flag is only ever set false, never back to true, so both size fields can report into one
    // flag.
    if (!number || plain < 0) {
        *ok = false;
        return std::nullopt;
    }
    // The unit is the combo index used as a power of 1024: "2.5" with unit 1 gives 2560 bytes.
    return qint64(std::llround(plain * std::pow(1024.0, unit)));
}

std::optional<FindCriteria> cFindForm::Read()
{
    // Errors from an earlier read or search are cleared before anything is checked again.
    ClearErrors();
    FindCriteria c;
    // Folders are separated by semicolons; entries of only spaces are dropped and the others
    // trimmed.
    for (const QString& folder : ui.txtSearchIn->text().split(u';', Qt::SkipEmptyParts))
        if (!folder.trimmed().isEmpty())
            c.Folders.append(folder.trimmed());
    c.Names = ui.cmbNames->currentText().trimmed();
    c.NamesRegex = ui.chkNamesRegex->isChecked();
    c.Text = ui.cmbText->currentText();
    c.TextRegex = ui.chkTextRegex->isChecked();
    c.CaseSensitive = ui.chkCase->isChecked();
    c.WholeWords = ui.chkWholeWords->isChecked();
    // The encoding is the combo index used as the enum value; Show sets the index back the same
    // way.
    c.Encoding = TextEncoding(ui.cmbEncoding->currentIndex());
    c.SearchBinary = ui.chkBinary->isChecked();
    bool sizesOk = true;
    c.MinSize = readSize(ui.chkMinSize->isChecked(), ui.txtMinSize->text(), ui.cmbMinUnit->currentIndex(), &sizesOk);
    c.MaxSize = readSize(ui.chkMaxSize->isChecked(), ui.txtMaxSize->text(), ui.cmbMaxUnit->currentIndex(), &sizesOk);
    if (ui.chkAfter->isChecked())
        c.ModifiedAfter = ui.dtpAfter->dateTime().toSecsSinceEpoch();
    if (ui.chkBefore->isChecked())
        c.ModifiedBefore = ui.dtpBefore->dateTime().toSecsSinceEpoch();
    c.Kind = ui.optFolders->isChecked() ? FindKind::Folders : ui.optBoth->isChecked() ? FindKind::Both : FindKind::Files;
    c.FollowLinks = ui.chkFollowLinks->isChecked();
    c.SearchArchives = ui.chkArchives->isChecked();
    c.OneFileSystem = ui.chkOneFileSystem->isChecked();
    c.SkipHidden = ui.chkSkipHidden->isChecked();
    // -1 stands for no depth limit; Show reads any value of 0 or more as a checked limit.
    c.MaxDepth = ui.chkDepth->isChecked() ? ui.spnDepth->value() : -1;
    // Every field is read before the sizes are judged, and a bad size alone makes the whole read
    // fail.
    if (!sizesOk) {
        showUnder(ui.lblSizeError, QStringLiteral("Type a size as a number, such as 10 or 2.5."));
        return std::nullopt;
    }
    return c;
}

void cFindForm::Show(const FindCriteria& c)
{
    ui.txtSearchIn->setText(c.Folders.join(QStringLiteral(";")));
    ui.cmbNames->setEditText(c.Names);
    ui.chkNamesRegex->setChecked(c.NamesRegex);
    ui.cmbText->setEditText(c.Text);
    ui.chkTextRegex->setChecked(c.TextRegex);
    ui.chkCase->setChecked(c.CaseSensitive);
    ui.chkWholeWords->setChecked(c.WholeWords);
    ui.cmbEncoding->setCurrentIndex(int(c.Encoding));
    ui.chkBinary->setChecked(c.SearchBinary);
    const std::pair<QCheckBox*, std::pair<QLineEdit*, QComboBox*>> sizes[] = {
        {ui.chkMinSize, {ui.txtMinSize, ui.cmbMinUnit}}, {ui.chkMaxSize, {ui.txtMaxSize, ui.cmbMaxUnit}}};
    for (const auto& [check, boxes] : sizes) {
        // The loop pairs the first row with MinSize and the second with MaxSize.
        const std::optional<qint64>& size = check == ui.chkMinSize ? c.MinSize : c.MaxSize;
        check->setChecked(size.has_value());
        // A missing size shows an empty box with unit 0.
        const auto [text, unit] = sizeText(size.value_or(0));
        boxes.first->setText(size ? text : QString());
        boxes.second->setCurrentIndex(unit);
    }
    ui.chkAfter->setChecked(c.ModifiedAfter.has_value());
    // A missing date leaves the picker's current value and only unchecks the limit.
    if (c.ModifiedAfter)
        ui.dtpAfter->setDateTime(QDateTime::fromSecsSinceEpoch(*c.ModifiedAfter));
    ui.chkBefore->setChecked(c.ModifiedBefore.has_value());
    if (c.ModifiedBefore)
        ui.dtpBefore->setDateTime(QDateTime::fromSecsSinceEpoch(*c.ModifiedBefore));
    (c.Kind == FindKind::Folders ? ui.optFolders : c.Kind == FindKind::Both ? ui.optBoth : ui.optFiles)->setChecked(true);
    ui.chkFollowLinks->setChecked(c.FollowLinks);
    ui.chkArchives->setChecked(c.SearchArchives);
    ui.chkOneFileSystem->setChecked(c.OneFileSystem);
    ui.chkSkipHidden->setChecked(c.SkipHidden);
    ui.chkDepth->setChecked(c.MaxDepth >= 0);
    // With no limit (-1) the spin box shows 0 instead.
    ui.spnDepth->setValue(qMax(0, c.MaxDepth));
}

void cFindForm::ClearErrors()
{
    for (QLabel* label : {ui.lblFoldersError, ui.lblNamesError, ui.lblTextError, ui.lblSizeError, ui.lblDatesError})
        showUnder(label, {});
}

void cFindForm::ShowError(const common::Error& error)
{
    // Errors whose field is Folders, or that are not mapped to another field, go under the folders
    // box.
    QLabel* label = ui.lblFoldersError;
    switch (FindError::FieldOf(error.code)) {
    case FindError::Field::Names: label = ui.lblNamesError; break;
    case FindError::Field::Text: label = ui.lblTextError; break;
    case FindError::Field::Size: label = ui.lblSizeError; break;
    case FindError::Field::Dates: label = ui.lblDatesError; break;
    case FindError::Field::Folders: break;
    }
    // The box may be on a tab that is not shown.
    for (QWidget* at = label->parentWidget(); at; at = at->parentWidget()) {
        if (ui.tabCriteria->indexOf(at) >= 0) {
            ui.tabCriteria->setCurrentWidget(at);
            break;
        }
    }
    showUnder(label, ErrorText(error));
}

QString cFindForm::ErrorText(const common::Error& error)
{
    switch (error.code) {
    case FindError::NoFolder: return QStringLiteral("Name at least one folder to search in.");
    case FindError::MissingFolder: return QStringLiteral("\"%1\" is not the full path of a folder.").arg(error.detail);
    case FindError::UnclosedClass: return QStringLiteral("In \"%1\" a \"[\" is not closed by \"]\".").arg(error.detail);
    case FindError::EmptyPattern: return QStringLiteral("\"%1\" leaves out nothing: put a pattern after the \"!\".").arg(error.detail);
    case FindError::BadNamesRegex:
    case FindError::BadTextRegex: return QStringLiteral("The regular expression does not compile: %1.").arg(error.detail);
    case FindError::SizeRange: return QStringLiteral("The least size is above the most.");
    case FindError::DateRange: return QStringLiteral("\"Modified after\" is later than \"Modified before\".");
    // Codes without their own wording show the error's detail as it is.
    default: return error.detail;
    }
}
