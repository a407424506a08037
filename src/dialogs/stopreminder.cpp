#include "stopreminder.h"
#include "ui_stopreminder.h"

#include "intervals.h"
#include "settingsprovider.h"

#include <QCloseEvent>

#include <iterator>

StopReminder::StopReminder(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::StopReminder>())
{
    connect(&m_timer, &QTimer::timeout, this, &StopReminder::OnRemindTimer);
    m_ui->setupUi(this);
    setModal(true);
}

StopReminder::~StopReminder() = default;

int StopReminder::Delay(int index)
{
    if (index < 0 || index >= int(std::size(Intervals::StopReminder)))
        index = 3;
    return Intervals::StopReminder[index];
}

void StopReminder::SetMemo(const QString &memo)
{
    m_memo = memo;
    ShowMemo();
}

void StopReminder::ShowMemo()
{
    const QString prefix = tr("Memo: ");
    QLabel *label = m_ui->lblMemo;
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width() - metrics.horizontalAdvance(prefix);
    label->setText(prefix + metrics.elidedText(m_memo, Qt::ElideRight, qMax(0, room)));
}

void StopReminder::showEvent(QShowEvent *event)
{
    // A fresh reminder offers the configured delay; a snoozed one keeps the user's pick.
    if (!m_timer.isActive()) {
        const int timeout = SettingsProvider::Instance()->GetSettings().stopReminderTimeout;
        m_ui->cmbTimeout->setCurrentIndex(
            (timeout < 0 || timeout >= m_ui->cmbTimeout->count()) ? 3 : timeout);
    }
    QDialog::showEvent(event);
    ShowMemo();
}

void StopReminder::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ShowMemo();
}

void StopReminder::on_btnSnooze_clicked()
{
    const int delay = Delay(m_ui->cmbTimeout->currentIndex());
    if (m_timer.isActive())
        m_timer.stop();
    m_timer.setInterval(Intervals::Scaled(delay));
    m_timer.start();
    hide();
}

void StopReminder::on_btnChangeMemo_clicked()
{
    emit OnChangeMemo_Signal();
    close();
}

void StopReminder::on_btnStartTrackingTime_clicked()
{
    emit OnStartTrackingTime_Signal();
    close();
}

void StopReminder::OnRemindTimer()
{
    show();
    activateWindow();
    raise();
}

void StopReminder::closeEvent(QCloseEvent *event)
{
    m_timer.stop();
    QDialog::closeEvent(event);
    event->accept();
}

// Escape and the buttons end here as well: closing always stops the snooze.
void StopReminder::done(int result)
{
    m_timer.stop();
    QDialog::done(result);
}
