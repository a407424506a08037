#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class RemindDialog;
class StopReminder;
class popupWindow;

// What the main window does when the memo reminder or the stop reminder falls due, by the
// reminder types of "MEMO_REMINDER_TYPE" and "STOP_REMINDER_TYPE".
class Reminders
{
    Q_DECLARE_TR_FUNCTIONS(Reminders)

public:
    enum TYPE { TypeDialog = 0, TypeBalloon = 1, TypeNone = 2 };

    // How long the stop reminder balloon stays, in ms.
    static constexpr int BalloonTime = 10000;

    // The memo reminder: the reminder dialog with the memo, the memo popup or nothing.
    // Returns the type acted on.
    static int MemoReminderDue(RemindDialog *dialog, popupWindow *popup, const QString &userName,
        const QString &companyName, const QString &memo);

    // The stop reminder (tracking is stopped): the stop reminder dialog, a tray balloon shown
    // through showBalloon(title, message) (warning icon, BalloonTime) or nothing.
    // Returns the type acted on.
    using BalloonFunction = std::function<void(const QString &title, const QString &message)>;
    static int StopReminderDue(
        StopReminder *dialog, const QString &memo, const BalloonFunction &showBalloon);
};
