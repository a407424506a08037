/*
 * Modal exit question that saves the confirm-at-exit choice and reports either the exit or a
 * cancel.
 */
#include "exitconfirm.h"
#include "ui_exitconfirm.h"

#include "screenplacement.h"
#include "settingsprovider.h"

#include <QHideEvent>

ExitConfirm::ExitConfirm(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ExitConfirm>())
{
    m_ui->setupUi(this);
    setModal(true);
}

ExitConfirm::~ExitConfirm() = default;

void ExitConfirm::on_btnExit_clicked()
{
    SettingsProvider::Instance()->SetValue("CONFIRM_AT_EXIT", !m_ui->chkUseConfirm->isChecked());
    // m_exiting marks this close as the exit, so hideEvent does not also report a cancel.
    m_exiting = true;
    close();
    m_exiting = false;
    emit ExitConfirm_Signal();
}

void ExitConfirm::on_btnCancel_clicked()
{
    close();
}

void ExitConfirm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScreenPlacement::CenterOnPrimary(this);
}

void ExitConfirm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Spontaneous hides come from the window system and report nothing.
    if (!event->spontaneous() && !m_exiting)
        emit ExitCanceled_Signal();
}
