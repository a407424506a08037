/*
 * Takes a new password typed twice and hands it on through SetPasswordSignal, but only when both
 * fields are filled and equal. Each showing starts with empty fields and the focus in the first
 * one. A refusal shows a warning without blocking and clears both fields again.
 */
#include "passwordset.h"

#include "screenplacement.h"
#include "ui_passwordset.h"

#include <QMessageBox>

PasswordSet::PasswordSet(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::PasswordSet)
{
    m_ui->setupUi(this);
}

PasswordSet::~PasswordSet() = default;

void PasswordSet::showEvent(QShowEvent *event)
{
    m_ui->txtPassword->clear();
    m_ui->txtPassword2->clear();
    m_ui->txtPassword->setFocus();
    QDialog::showEvent(event);
    // Placed only after the base class has handled the show event.
    ScreenPlacement::CenterOnPrimary(this);
}

void PasswordSet::Refuse(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Password"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("passwordWarning"));
    // Qt deletes the box when it closes; open() returns at once, so the fields below are cleared
    // while the warning is still up.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    m_ui->txtPassword->clear();
    m_ui->txtPassword2->clear();
    m_ui->txtPassword->setFocus();
}

void PasswordSet::on_btnOK_clicked()
{
    const QString password = m_ui->txtPassword->text();
    const QString confirmation = m_ui->txtPassword2->text();
    if (password.isEmpty() || confirmation.isEmpty()) {
        Refuse(tr("Password can not be empty!"));
        return;
    }
    if (password != confirmation) {
        Refuse(tr("Passwords are different!"));
        return;
    }
    // Emitted before close(), while the dialog still exists.
    emit SetPasswordSignal(password);
    close();
}

void PasswordSet::on_btnCancel_clicked()
{
    close();
}
