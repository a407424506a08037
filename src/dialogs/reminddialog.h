#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class RemindDialog;
}

// The memo reminder: shows the current memo when its reminder falls due.
class RemindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RemindDialog(QWidget *parent = nullptr);
    ~RemindDialog() override;

    void SetText(const QString &text);
    QString Text() const;

signals:
    void CallMemoDialog();

private slots:
    void on_btChangeMemo_clicked();
    void on_btnCancel_clicked();

private:
    std::unique_ptr<Ui::RemindDialog> m_ui;
};
