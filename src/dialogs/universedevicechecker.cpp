#include "universedevicechecker.h"
#include "ui_universedevicechecker.h"

#include "screenplacement.h"
#include "settingsprovider.h"

UniverseDeviceChecker::UniverseDeviceChecker(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::UniverseDeviceChecker>())
{
    m_ui->setupUi(this);
}

UniverseDeviceChecker::~UniverseDeviceChecker() = default;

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
