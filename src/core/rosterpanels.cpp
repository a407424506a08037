/*
 * Switches the roster window's generated form between its signed-out, signed-in, tracking and
 * status looks by showing, hiding, enabling and relabeling widgets, working only through the form
 * pointer given at construction. ShowRoster toggles the roster list against the no-teams label.
 * ShowTracking and LayoutHeader both end by re-placing the time-state label, whose text changes
 * width.
 */
#include "rosterpanels.h"

#include "statustraits.h"
#include "ui_rosterwindow.h"

#include <QCoreApplication>
#include <QScrollBar>

// Texts keep the window's translation context.

RosterPanels::RosterPanels(Ui::RosterWindow *form)
    : m_form(form)
{ }

void RosterPanels::ShowSignedOut()
{
    m_form->leftPanelWidget->setEnabled(false);
    m_form->userPanelWidget->hide();
    m_form->lstRoster->hide();
    // The screen-snap menu is disabled whenever the user is signed out; ShowTracking enables it
    // again while tracking.
    m_form->menuScreensnap->setEnabled(false);
}

void RosterPanels::ShowUser(const QString &fullName)
{
    m_form->lblUserName->setText(fullName);
    m_form->line->show();
    m_form->lstRoster->show();
    m_form->lblNoTeams->hide();
}

void RosterPanels::ShowSignedIn(const RestAPI::SecurityUserInfo &userInfo)
{
    Ui::RosterWindow *ui = m_form;
    ui->lblUserName->show();
    ui->cmbCurrentCompany->show();
    ui->userPanelWidget->show();
    ui->userPanelWidget->setEnabled(true);
    ui->leftPanelWidget->setEnabled(true);
    ui->lstRoster->verticalScrollBar()->show();
    ui->lblUserStatus->show();
    ui->btnTimeControl->setEnabled(false);
    ui->btnAboutKWS->setEnabled(false);

    // Only the part from the last space on is kept, including the space. For example, "Monday
    // 17:30" gives " 17:30", and a value without a space is shown whole.
    const int space = userInfo.lastWork.lastIndexOf(' ');
    ui->lblUserLastWorked->setText(QCoreApplication::translate("RosterWindow", "I LAST WORKED AT: ")
        + (space < 0 ? userInfo.lastWork : userInfo.lastWork.mid(space)));
}

void RosterPanels::HideSignedIn()
{
    Ui::RosterWindow *ui = m_form;
    ui->cmbCurrentCompany->hide();
    ui->userPanelWidget->hide();
    ui->lblUserName->hide();
    ui->lblUserStatus->hide();
    ui->line->hide();
    ui->lstRoster->verticalScrollBar()->hide();
    ui->lstRoster->horizontalScrollBar()->hide();
    ui->lstRoster->hide();
    ui->leftPanelWidget->setEnabled(false);
    ui->menuScreensnap->setEnabled(false);
}

void RosterPanels::ShowRoster(bool shown)
{
    m_form->lstRoster->setVisible(shown);
    // Exactly one of the roster list and the no-teams label is visible.
    m_form->lblNoTeams->setVisible(!shown);
}

void RosterPanels::ShowTracking(bool tracking)
{
    Ui::RosterWindow *ui = m_form;
    if (tracking) {
        ui->btnTimeControl->setText(QCoreApplication::translate("RosterWindow", "Log time OFF"));
        ui->lblTimeState->setText(QCoreApplication::translate("RosterWindow", "Log time: ON"));
        ui->actionTrackingTime->setText(
            QCoreApplication::translate("RosterWindow", "Stop tracking time"));
    } else {
        ui->btnTimeControl->setText(QCoreApplication::translate("RosterWindow", "LOG TIME ON"));
        ui->lblTimeState->setText(QCoreApplication::translate("RosterWindow", "Log time: OFF"));
        ui->actionTrackingTime->setText(
            QCoreApplication::translate("RosterWindow", "Start tracking time"));
    }
    // The memo action and the screen-snap menu are usable only while tracking.
    ui->actionMemo->setEnabled(tracking);
    ui->menuScreensnap->setEnabled(tracking);
    PlaceTimeState();
}

void RosterPanels::ShowStatus(RosterManager::STATUS status)
{
    const StatusTraits &traits = StatusTraits::Of(status);
    m_form->lblUserStatus->setStyleSheet(StatusTraits::StyleSheet(status));
    m_form->picUserAvatar->update();
    // Available and Busy are checked only when the status traits name them; other statuses leave
    // both unchecked.
    m_form->actionAvailable->setChecked(traits.checkedEntry == StatusTraits::AvailableEntry);
    m_form->actionBusy->setChecked(traits.checkedEntry == StatusTraits::BusyEntry);
    m_form->lblUserStatus->setText(traits.label);
}

void RosterPanels::LayoutHeader()
{
    PlaceTimeState();
    // Sized to the text height plus 6 pixels and fixed, so the line does not resize with its
    // content.
    m_form->statusText->setFixedHeight(m_form->statusText->fontMetrics().height() + 6);
    m_form->lblNoTeams->adjustSize();
}

void RosterPanels::PlaceTimeState()
{
    m_form->lblTimeState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Resized to the current text after each relabel, so the label keeps its right alignment.
    m_form->lblTimeState->adjustSize();
}
