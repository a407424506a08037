#include "reminders.h"

#include "intervals.h"
#include "popupwindow.h"
#include "reminddialog.h"
#include "settingsprovider.h"
#include "stopreminder.h"

int Reminders::MemoReminderDue(RemindDialog *dialog, popupWindow *popup, const QString &userName,
    const QString &companyName, const QString &memo)
{
    const SettingsProvider::SETTINGS s = SettingsProvider::Instance()->GetSettings();
    switch (s.memoReminderType) {
    case TypeDialog:
        if (!dialog)
            break;
        dialog->SetText(memo);
        dialog->showNormal();
        return TypeDialog;
    case TypeBalloon: {
        if (!popup)
            break;
        const QString text = memo.trimmed().isEmpty() ? tr("Please set memo...") : memo;
        popup->ShowMemo(userName, companyName, text, tr("Memo..."), s.popupTimeout * 1000,
            Intervals::PopupMemoStepValue);
        return TypeBalloon;
    }
    default:
        break;
    }
    return TypeNone;
}

int Reminders::StopReminderDue(
    StopReminder *dialog, const QString &memo, const BalloonFunction &showBalloon)
{
    const SettingsProvider::SETTINGS s = SettingsProvider::Instance()->GetSettings();
    switch (s.stopReminderType) {
    case TypeDialog:
        if (!dialog)
            break;
        dialog->SetMemo(memo);
        dialog->setModal(true);
        dialog->show();
        dialog->activateWindow();
        return TypeDialog;
    case TypeBalloon:
        if (!showBalloon)
            break;
        showBalloon(tr("Stop reminder"), tr("Time tracking is stopped!\n\n Memo: ") + memo);
        return TypeBalloon;
    default:
        break;
    }
    return TypeNone;
}
