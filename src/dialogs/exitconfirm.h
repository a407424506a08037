#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ExitConfirm;
}

// Asks before the application exits. Exit hands the exit back through ExitConfirm_Signal;
// every other way of closing the dialog reports ExitCanceled_Signal.
class ExitConfirm : public QDialog
{
    Q_OBJECT

public:
    explicit ExitConfirm(QWidget *parent = nullptr);
    ~ExitConfirm() override;

signals:
    void ExitConfirm_Signal();
    void ExitCanceled_Signal();

private slots:
    void on_btnExit_clicked();
    void on_btnCancel_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::ExitConfirm> m_ui;
    bool m_exiting = false;
};
