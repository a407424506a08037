/*
 * A dialog showing one capture: its picture scaled into a label, and a plain-text report from
 * BuildText, which is static so the report can be built without the dialog. Text returns whatever
 * the browser currently holds.
 */
#include "lastsnapshot.h"

#include "ui_lastsnapshot.h"

LastSnapshot::LastSnapshot(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LastSnapshot>())
{
    ui->setupUi(this);
}

LastSnapshot::~LastSnapshot() = default;

QString LastSnapshot::BuildText(
    const SCREENSHOT_INFO &info, const QString &teamName, const QString &userName)
{
    const QTime t = info.time;
    // Lines end in CRLF. For example, a capture at 9:05:07 starts with "Time: 09:05:07" followed
    // by three line breaks.
    QString text
        = QString::asprintf("Time: %02d:%02d:%02d\r\n\r\n\r\n", t.hour(), t.minute(), t.second());
    text += QString::asprintf("Company: %s\r\n", teamName.toLatin1().constData());
    text += QString::asprintf("User: %s\r\n", userName.toLatin1().constData());
    text += "Active window title: " + info.activeWindowTitle + "\r\n";
    text += QString::asprintf(
        tr("Totals: %d kbd event(s), %d mouse event(s))\r\n\r\n").toLatin1().constData(),
        info.keyboardTotal, info.mouseTotal);
    for (const CAPTURE_SAMPLE &sample : info.samples) {
        // One line per sample, in list order. The translated string is used as the asprintf
        // format, so a translation must keep all five conversions in the same order.
        text += QString::asprintf(tr("%02d:%02d:%02d - %d kbd event(s), %d mouse event(s)\r\n\r\n")
                                      .toLatin1()
                                      .constData(),
            sample.time.hour(), sample.time.minute(), sample.time.second(), sample.keyboardCount,
            sample.mouseCount);
    }
    return text;
}

void LastSnapshot::SetSnapshot(
    const SCREENSHOT_INFO &info, const QString &teamName, const QString &userName)
{
    // Scaled to the label's size in device pixels, then tagged with the same ratio, so it shows at
    // the label's logical size at full resolution. For example, a 400x300 label at ratio 2 gets an
    // 800x600 pixmap. A null picture clears the label.
    const QPixmap scaled = info.picture.isNull()
        ? QPixmap()
        : info.picture.scaled(ui->lblDesktopPicture->size() * devicePixelRatioF(),
            Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap shown = scaled;
    shown.setDevicePixelRatio(devicePixelRatioF());
    ui->lblDesktopPicture->setPixmap(shown);
    ui->textBrowser->setPlainText(BuildText(info, teamName, userName));
}

QString LastSnapshot::Text() const
{
    return ui->textBrowser->toPlainText();
}

void LastSnapshot::on_btnOK_clicked()
{
    close();
}
