#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class Memo;
}

// The memo dialog: the user types what he works on, picks a previous memo of the current
// company and chooses when to be reminded of it.
class Memo : public QDialog
{
    Q_OBJECT

public:
    explicit Memo(QWidget *parent = nullptr);
    ~Memo() override;

    void SetUserInfo(const QString &userName, const QString &companyName);

    // The reminder delay in ms of a "Remind me" entry; 0 for "never" and for no entry.
    static int RemindDelay(int index);

signals:
    void MemoIsChanged(const QString &memoText, int timeOut);
    void MemoIsCanceled();

public slots:
    void reject() override;

private slots:
    void on_cmbPrevious_activated(const QString &text);
    void on_cmbPrevious_currentIndexChanged(const QString &text);
    void on_btnCancel_clicked();
    void on_btnOk_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Populate();
    void ChoosePrevious();

    QString m_currentMemo;
    std::unique_ptr<Ui::Memo> m_ui;
    QString m_userName;
    QString m_companyName;
    bool m_populated = true;
};
