/*
 * Declares the two-field password dialog: OK emits SetPasswordSignal with the agreed password, and
 * Cancel only closes.
 */
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class PasswordSet;
}

// Asks twice for the password of a protected snap.
class PasswordSet : public QDialog
{
    Q_OBJECT

public:
    explicit PasswordSet(QWidget *parent = nullptr);
    ~PasswordSet() override;

signals:
    void SetPasswordSignal(QString password);

public slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Refuse(const QString &text);

    // Owns the generated form; the destructor is defaulted in the source, where Ui::PasswordSet is
    // complete.
    std::unique_ptr<Ui::PasswordSet> m_ui;
};
