/*
 * Copies a screen snap's short address to the clipboard, then replaces any open popup with one
 * that shows the address, logging each step.
 */
#include "shorturlnotice.h"

#include "actionlog.h"
#include "popupwindow.h"
#include "settingsprovider.h"

#include <QApplication>
#include <QClipboard>

void ShortUrlNotice::Show(const QString &url, popupWindow &popup, ActionLog &log)
{
    QApplication::clipboard()->setText(url);
    log.Write("Screensnap was successfully uploaded");
    log.Write("Try to show popup with screenshot short url");
    // Settings keep the popup timeout in seconds; multiplying gives milliseconds, so 5 becomes
    // 5000.
    const int live = SettingsProvider::Instance()->GetSettings().popupTimeout * 1000;
    const QString text = popupWindow::ShortUrlText(url);
    popup.Replace(
        [&] {
            return popup.ShowMessage(
                QCoreApplication::translate("RosterWindow", "KestrelWorkshop Team Room"),
                QCoreApplication::translate("RosterWindow", "Screensnap"), text, live, 10, true);
        },
        [&log](const QString &step) { log.Write(step); },
        { "Close current popup", "Show new popup" });
    log.Write("Popup was showed");
}
