#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class StopReminder;
}

// Tells the user that time tracking is stopped; he can start it, change the memo or snooze.
// Snoozed, the dialog comes back at every interval until it is closed.
class StopReminder : public QDialog
{
    Q_OBJECT

public:
    explicit StopReminder(QWidget *parent = nullptr);
    ~StopReminder() override;

    void SetMemo(const QString &memo);
    QString Memo() const { return m_memo; }

    // The delay in ms of a "Remind me" entry, also the stop reminder interval of
    // "STOP_REMINDER_TIMEOUT"; an index outside 0 to 4 counts as 3 (15 minutes).
    static int Delay(int index);
    bool IsSnoozed() const { return m_timer.isActive(); }

signals:
    void OnStartTrackingTime_Signal();
    void OnChangeMemo_Signal();

public slots:
    void OnRemindTimer();

private slots:
    void on_btnSnooze_clicked();
    void on_btnChangeMemo_clicked();
    void on_btnStartTrackingTime_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public:
    void done(int result) override;

private:
    void ShowMemo();

    QString m_memo;
    QTimer m_timer;
    std::unique_ptr<Ui::StopReminder> m_ui;
};
