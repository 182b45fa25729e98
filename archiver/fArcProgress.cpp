/*
 * The progress window keeps the run's value and maximum in 64 bits and mirrors them onto an int
 * progress bar through showBar. The size line and the percentage caption are rewritten only when
 * the rounded percentage changes. Cancel sets the flag read through Canceled and closes the
 * dialog, and reject sends Esc and close requests through Cancel.
 */
#include "archiver/fArcProgress.h"

#include "ui_fArcProgress.h"

#include "archiver/engine/cArchiveListing.h"
#include "common/ui/mmWindow.h"

#include <cmath>
#include <limits>

namespace {

QString kilobytes(qint64 bytes)
{
    // Negative counts become 0 and only whole kilobytes count, so 1023 bytes give 0; an empty
    // grouped text is shown as "0".
    const QString text = cArchiveListing::GroupedSize(quint64(qMax<qint64>(bytes, 0) / 1024));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

fArcProgress::fArcProgress(QWidget* parent, const QString& fontName)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::fArcProgress>())
{
    ui->setupUi(this);
    setFixedSize(sizeHint());
    ui->cmdCancel->setFocus();
    connect(ui->cmdCancel, &QPushButton::clicked, this, &fArcProgress::Cancel);
    mmWindow::SetFontName(this, fontName);
    mmWindow::CenterOnScreen(this);
}

fArcProgress::~fArcProgress() = default;

void fArcProgress::Summary(const QString& text)
{
    if (!text.isEmpty())
        ui->lblSummary->setText(text.toLower());
}

void fArcProgress::SetAction(const QString& caption)
{
    ui->fraAction->setTitle(caption);
}

void fArcProgress::SetFile(const QString& folder, const QString& file)
{
    ui->lblDir->setText(folder);
    ui->lblFile->setText(file);
}

void fArcProgress::SetPrg1(qint64 value, qint64 max)
{
    if (value >= 0)
        m_value = value;
    if (max > 0)
        m_max = max;
    showBar();
    if (m_max != 0) {
        // For example, 512 of 2048 gives 25; m_lastPercent starts at -1, so the first call with a
        // maximum always writes the texts.
        const int percent = int(std::lround(double(m_value) / double(m_max) * 100.0));
        if (percent != m_lastPercent) {
            m_lastPercent = percent;
            ui->lblSize->setText(kilobytes(m_value) + QLatin1Char('/') + kilobytes(m_max)
                + QStringLiteral(" KBytes processed"));
            setWindowTitle(QString::number(percent) + QStringLiteral(" % ") + m_captionText);
        }
    }
    update();
}

// The bar counts in int: sizes beyond that are scaled down alike.
void fArcProgress::showBar()
{
    qint64 scale = 1;
    // For example, a maximum of 5,000,000,000 exceeds 2,147,483,647, so the scale becomes 1024 and
    // the bar's maximum 4,882,812.
    while (m_max / scale > std::numeric_limits<int>::max())
        scale *= 1024;
    // At least 1, since a Qt bar whose minimum and maximum are both 0 turns into a busy indicator.
    ui->pBar1->setMaximum(int(qMax<qint64>(m_max / scale, 1)));
    ui->pBar1->setValue(int(qMin(m_value, m_max) / scale));
}

void fArcProgress::Cancel()
{
    m_canceled = true;
    // This calls the base class directly, because this class's reject calls Cancel and would
    // recurse.
    QDialog::reject();
}

// Esc and the close request cancel too.
void fArcProgress::reject()
{
    Cancel();
}
