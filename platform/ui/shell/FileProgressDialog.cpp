/*
 * Implements the progress window that a file operation drives through the FileOpProgress calls:
 * counting while it sizes the work, start once totals are known, setItem and advance for each
 * step, then finish. The window stays hidden until the show delay (700 ms by default) has passed
 * since construction or since start restarted the timer; counting and advance check this on each
 * call. The Cancel button, Escape and the close box all go through cancel, which sets the flag the
 * operation polls through cancelled.
 */
#include "platform/ui/shell/FileProgressDialog.h"

#include "ui_FileProgressDialog.h"

#include <QApplication>
#include <QLocale>

namespace platform {

FileProgressDialog::FileProgressDialog(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), m_ui(std::make_unique<Ui::FileProgressDialog>())
{
    m_ui->setupUi(this);
    // The bar counts in tenths of a percent, so the caption gets whole percents by dividing its
    // value by 10.
    m_ui->pBar1->setRange(0, 1000);
    setWindowModality(Qt::ApplicationModal);
    // Once m_cancelled is set, counting and advance stop overwriting this status text.
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] {
        cancel();
        m_ui->lblStatus->setText(QStringLiteral("Cancelling..."));
    });
    m_started.start();
}

FileProgressDialog::~FileProgressDialog() = default;

void FileProgressDialog::counting(const QString& title, int items, qint64 bytes)
{
    setWindowTitle(title);
    if (!m_cancelled)
        m_ui->lblStatus->setText(
            QStringLiteral("Counting... %1 items, %2").arg(items).arg(QLocale::system().formattedDataSize(bytes)));
    showWhenDue();
}

void FileProgressDialog::start(const QString& title, qint64 totalBytes, int totalItems)
{
    m_title = title;
    setWindowTitle(title);
    m_totalBytes = totalBytes;
    m_ui->lblStatus->setText(QStringLiteral("%1 items, %2").arg(totalItems).arg(QLocale::system().formattedDataSize(totalBytes)));
    m_started.restart();
}

void FileProgressDialog::setItem(const QString& from, const QString& to)
{
    m_ui->lblFrom->setText(QStringLiteral("From: %1").arg(from));
    m_ui->lblTo->setText(to.isEmpty() ? QString() : QStringLiteral("To: %1").arg(to));
}

void FileProgressDialog::advance(qint64 bytesDone, int itemsDone)
{
    if (m_totalBytes > 0) {
        // Example: 250 of 1000 bytes gives 250 and the caption "25 % Copying..."; qMin holds the
        // bar at 1000 if more bytes are reported than the total. A total of zero skips the bar, so
        // nothing divides by it.
        m_ui->pBar1->setValue(int(qMin<qint64>(1000, bytesDone * 1000 / m_totalBytes)));
        // "42 % Copying...", as the program's other progress windows write their captions.
        setWindowTitle(QStringLiteral("%1 % %2").arg(m_ui->pBar1->value() / 10).arg(m_title));
    }
    if (!m_cancelled)
        m_ui->lblStatus->setText(QStringLiteral("%1 items done, %2").arg(itemsDone).arg(QLocale::system().formattedDataSize(bytesDone)));
    showWhenDue();
}

void FileProgressDialog::showWhenDue()
{
    if (!isVisible() && m_started.elapsed() >= m_showDelayMs)
        show();
}

void FileProgressDialog::finish()
{
    hide();
}

void FileProgressDialog::reject()
{
    // Escape or the close box cancel the operation; the window closes when the work stops.
    cancel();
}

void FileProgressDialog::cancel()
{
    // The handler runs only on the first cancel, so repeated clicks or Escape presses do not call
    // it again.
    const bool first = !m_cancelled;
    m_cancelled = true;
    if (first && m_cancelHandler)
        m_cancelHandler();
}

} // namespace platform
