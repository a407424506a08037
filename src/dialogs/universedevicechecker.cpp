#include "universedevicechecker.h"
#include "ui_universedevicechecker.h"

#include "screenplacement.h"
#include "sessiontype.h"
#include "settingsprovider.h"

UniverseDeviceChecker::UniverseDeviceChecker(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::UniverseDeviceChecker>())
{
    m_ui->setupUi(this);
    // The commands can be copied from the text.
    m_ui->label_2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetWaylandSession(DetectSessionType() == SessionType::Wayland);
}

UniverseDeviceChecker::~UniverseDeviceChecker() = default;

QString UniverseDeviceChecker::Explanation(bool waylandSession)
{
    const QString restriction = tr("Due to system restrictions KestrelWorkshop - Team Room is "
                                   "unable to count keyboard events properly.");
    if (!waylandSession)
        return restriction + QStringLiteral("\n\n")
            + tr("KestrelWorkshop - Team Room counts keyboard and mouse events only in an X11 "
                 "session. In order to allow it to count all keyboard events, please sign in to "
                 "an X11 (Xorg) session of your desktop.");
    return restriction + QStringLiteral("\n\n")
        + tr("On this Wayland desktop KestrelWorkshop - Team Room counts keyboard and mouse "
             "events from the computer's input devices, which your account may not read. Only "
             "the number of presses is counted, never which keys.\n\n"
             "To allow it, either add your account to the \"input\" group and sign in again:\n"
             "    sudo usermod -aG input $USER\n"
             "or install the input rule that comes with the program:\n"
             "    sudo install -m 644 -t /etc/udev/rules.d \\\n"
             "        /usr/share/kestrelworkshop-client/70-kestrelworkshop-input.rules\n"
             "    sudo udevadm control --reload\n"
             "    sudo udevadm trigger --subsystem-match=input --action=change\n\n"
             "Either way, other programs you run can then read these devices too.");
}

void UniverseDeviceChecker::SetWaylandSession(bool waylandSession)
{
    m_ui->label_2->setText(Explanation(waylandSession));
    // Wide enough for the title and the commands, tall enough for the wrapped text.
    const int width = qMax(minimumSizeHint().width(), waylandSession ? 660 : 420);
    resize(width, qMax(minimumSizeHint().height(), heightForWidth(width)));
}

bool UniverseDeviceChecker::ShouldShow(bool displayWarnings, bool countingPossible)
{
    return displayWarnings && !countingPossible;
}

bool UniverseDeviceChecker::ShowIfNeeded(bool countingPossible)
{
    if (m_shown
        || !ShouldShow(
            SettingsProvider::Instance()->GetSettings().displayWarnings, countingPossible))
        return false;
    m_shown = true;
    show();
    return true;
}

void UniverseDeviceChecker::on_pushButton_clicked()
{
    close();
}

void UniverseDeviceChecker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScreenPlacement::CenterOnPrimary(this);
    activateWindow();
    raise();
}
