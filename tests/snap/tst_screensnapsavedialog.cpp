// The save step: file names, the files written, the upload's fields, the clipboard and the
// password dialog.
#include "passwordset.h"
#include "popupwindow.h"
#include "screensnapsavedialog.h"
#include "testmain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

// A solid dark green 64×48 picture with one red pixel at (3, 4). A comparison after saving or
// encoding therefore also fails if the picture was flipped or shifted, not only if its colour
// changed.
QPixmap Picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setPixel(3, 4, qRgb(255, 0, 0));
    return QPixmap::fromImage(image);
}

// A shown dialog with its emitted recorded in order.
struct Dialog
{
    // Each of the three signals without arguments gets its own lambda, which appends one word to
    // emitted. ScreenIsReady also keeps its arguments. The names are set and the dialog is shown
    // before any test looks at it, so every test starts from a visible, filled-in dialog.
    Dialog()
        : dialog(Picture())
    {
        // The signal's member pointer is captured by value and compared again inside the lambda to
        // pick the word. Any signal that is neither saved nor discarded is recorded as "draw".
        for (auto signal : { &ScreenSnapSaveDialog::ScreenDrawRequest,
                 &ScreenSnapSaveDialog::ScreenSaved, &ScreenSnapSaveDialog::ScreenDiscarded })
            QObject::connect(&dialog, signal, &dialog, [this, signal] {
                emitted << (signal == &ScreenSnapSaveDialog::ScreenSaved   ? "saved"
                        : signal == &ScreenSnapSaveDialog::ScreenDiscarded ? "discarded"
                                                                           : "draw");
            });
        // The permission is stored as text, so a test can compare the whole upload as one
        // QStringList in the order title, description, permission, password.
        QObject::connect(&dialog, &ScreenSnapSaveDialog::ScreenIsReady, &dialog,
            [this](QString title, QString desc, int permission, QString password, QByteArray raw) {
                emitted << "ready";
                upload = QStringList { title, desc, QString::number(permission), password };
                png = raw;
            });
        dialog.SetUserName("Dana Dane");
        dialog.SetTeamName("Team & Co");
        dialog.show();
    }
    // findChild matches on the exact object name and returns null when none matches, so names
    // passed here and to click must match the form.
    template <typename T> T *get(const char *name) { return dialog.findChild<T *>(name); }
    void click(const char *name) { get<QAbstractButton>(name)->click(); }
    ScreenSnapSaveDialog dialog;
    QStringList emitted;
    QStringList upload;
    QByteArray png;
};

} // namespace

class TestScreenSnapSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    // The password field is enabled only while radioPassword is checked. Switching to another
    // option disables it again.
    void showsItsDetails()
    {
        Dialog d;
        QCOMPARE(d.dialog.windowTitle(), QString("ScreenSnap is ready"));
        QCOMPARE(d.dialog.size(), QSize(381, 440));
        QCOMPARE(d.get<QLineEdit>("txtUserName")->text(), QString("Dana Dane"));
        QCOMPARE(d.get<QLineEdit>("txtTeamName")->text(), QString("Team & Co"));
        QCOMPARE(d.get<QLineEdit>("txtTitle")->text(), QString("Whole desktop"));
        // Two digits, dot, two digits, dot, four digits, " - ", then hh:mm, for example
        // "05.03.2013 - 14:07".
        QVERIFY(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} - \\d\\d:\\d\\d$")
                    .match(d.get<QLineEdit>("txtCurrentDate")->text())
                    .hasMatch());
        QVERIFY(d.get<QRadioButton>("radioTeam")->isChecked());
        QVERIFY(!d.get<QLineEdit>("txtPassword")->isEnabled());
        d.click("radioPassword");
        QVERIFY(d.get<QLineEdit>("txtPassword")->isEnabled());
        d.click("radioPublic");
        QVERIFY(!d.get<QLineEdit>("txtPassword")->isEnabled());
    }

    // Each row gives the expected name: folder, "/", the title with ':', '/' and '\' removed, then
    // the date in brackets with ':' turned into '.', then ".png". For example "a:b/c\d" becomes
    // "/D/abcd(05.03.2013 - 14.07).png". An empty title leaves only the bracketed date. Non-ASCII
    // letters and the dash are kept.
    void desktopFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("separators removed") << "a:b/c\\d"
                                            << "/D/abcd(05.03.2013 - 14.07).png";
        QTest::newRow("default title") << "Whole desktop"
                                       << "/D/Whole desktop(05.03.2013 - 14.07).png";
        QTest::newRow("empty title") << ""
                                     << "/D/(05.03.2013 - 14.07).png";
        QTest::newRow("letters kept") << QString::fromUtf8(
            "Überblick – 日本") << QString::fromUtf8("/D/Überblick – 日本(05.03.2013 - 14.07).png");
    }
    void desktopFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        // The date is passed as text, so the expected names do not depend on the clock.
        QCOMPARE(ScreenSnapSaveDialog::DesktopFileName("/D", title, "05.03.2013 - 14:07"), file);
    }

    void saveToDesktopWritesThePicture()
    {
        Dialog d;
        // The title "Größe: a/b" loses only the ':' and the '/'. The space stays, which gives
        // "Größe ab".
        d.get<QLineEdit>("txtTitle")->setText(QString::fromUtf8("Größe: a/b"));
        // The date is set by hand so the file name written to the real desktop folder can be
        // predicted.
        d.get<QLineEdit>("txtCurrentDate")->setText("05.03.2013 - 14:07");
        d.click("btnSaveToDesktop");
        const QString file = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
            + QString::fromUtf8("/Größe ab(05.03.2013 - 14.07).png");
        QVERIFY2(QFile::exists(file), qPrintable(file));
        // A PNG may load in another pixel format, so it is converted to RGB32 before the
        // pixel-by-pixel comparison.
        QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), Picture().toImage());
        QCOMPARE(d.emitted, QStringList({ "saved" }));
        QVERIFY(!d.dialog.isVisible());
        // The file sits in the user's real desktop folder, so the test removes it afterwards.
        QFile::remove(file);
    }

    void saveAs_data()
    {
        // The "missing/folder" path does not exist inside a fresh temporary folder, so writing
        // there fails. The "snap" row expects a file named exactly "snap", without ".png"
        // appended.
        QTest::addColumn<QString>("name"); // relative to a temporary folder; "" = cancelled
        QTest::addColumn<bool>("written");
        QTest::newRow("chosen") << "snap.png" << true;
        QTest::newRow("no extension added") << "snap" << true;
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("unwritable folder") << "missing/folder/snap.png" << false;
    }
    void saveAs()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        QTemporaryDir dir;
        Dialog d;
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);
        // The file dialog is replaced by a lambda that returns the row's path, so no real dialog
        // opens. An empty path stands for a cancelled dialog.
        d.dialog.saveFileDialog = [&](QWidget *) { return path; };
        d.click("btnSave");
        QCOMPARE(!path.isEmpty() && QFile::exists(path), written);
        QCOMPARE(d.emitted, written ? QStringList({ "saved" }) : QStringList());
        // When nothing was written the dialog stays open and emits nothing, so the user can try
        // again.
        QCOMPARE(d.dialog.isVisible(), !written);
        // A write that failed is told, not reported as saved.
        auto *box = d.dialog.findChild<QMessageBox *>("saveFailedBox");
        // A cancelled dialog shows no message box. Only a path that could not be written shows
        // one.
        QCOMPARE(box != nullptr, !written && !path.isEmpty());
        if (written)
            QCOMPARE(QImage(path).size(), QSize(64, 48));
    }

    // Permission is sent as 1 for team, 0 for public and 2 for password. The last row shows that a
    // password set earlier is still sent when the team option is chosen afterwards, with
    // permission 1.
    void upload_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("permission");
        QTest::newRow("team") << "radioTeam"
                              << ""
                              << "1";
        QTest::newRow("public") << "radioPublic"
                                << ""
                                << "0";
        QTest::newRow("password not set") << "radioPassword"
                                          << ""
                                          << "2";
        QTest::newRow("password set") << "radioPassword"
                                      << "s3cret"
                                      << "2";
        QTest::newRow("password set, then team") << "radioTeam"
                                                 << "s3cret"
                                                 << "1";
    }
    void upload()
    {
        QFETCH(QString, radio);
        QFETCH(QString, password);
        QFETCH(QString, permission);
        Dialog d;
        // The markup-like title, the '&' and the newline must come back unchanged in the upload.
        d.get<QLineEdit>("txtTitle")->setText("Bug <b>");
        d.get<QTextEdit>("txtDescription")->setPlainText("Line 1\nLine & 2");
        // Every row first selects the password option and only then sets the password and clicks
        // the row's own radio button.
        d.click("radioPassword");
        if (!password.isEmpty())
            d.dialog.OnSetPassword(password);
        d.click(qPrintable(radio));
        d.click("btnUpload");
        // ready is emitted before saved, and the dialog closes after both.
        QCOMPARE(d.emitted, QStringList({ "ready", "saved" }));
        QCOMPARE(d.upload, QStringList({ "Bug <b>", "Line 1\nLine & 2", permission, password }));
        QImage sent;
        // The raw bytes must decode as PNG, and after conversion they must equal the original
        // pixels.
        QVERIFY(sent.loadFromData(d.png, "PNG"));
        QCOMPARE(sent.convertToFormat(QImage::Format_RGB32), Picture().toImage());
        QVERIFY(!d.dialog.isVisible());
    }

    // An empty button means the window is closed directly. Draw and discard drop the picture,
    // while closing the window emits "discarded" but keeps it.
    void drawDiscardAndClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("pictureKept");
        QTest::newRow("draw") << "btnDraw"
                              << "draw" << false;
        QTest::newRow("discard") << "btnDiscard"
                                 << "discarded" << false;
        QTest::newRow("window closed") << ""
                                       << "discarded" << true;
    }
    void drawDiscardAndClose()
    {
        QFETCH(QString, button);
        QFETCH(QString, signal);
        QFETCH(bool, pictureKept);
        Dialog d;
        if (button.isEmpty())
            d.dialog.close();
        else
            d.click(qPrintable(button));
        QCOMPARE(d.emitted, QStringList({ signal }));
        QCOMPARE(d.dialog.Picture().isNull(), !pictureKept);
        QVERIFY(!d.dialog.isVisible());
    }

    // Hiding and showing the dialog again clears the description and resets the choice to team.
    // The title stays.
    void showingAgainClearsTheDescriptionOnly()
    {
        Dialog d;
        d.get<QLineEdit>("txtTitle")->setText("Kept");
        d.get<QTextEdit>("txtDescription")->setPlainText("gone");
        d.click("radioPublic");
        d.dialog.hide();
        d.dialog.show();
        QCOMPARE(d.get<QLineEdit>("txtTitle")->text(), QString("Kept"));
        QVERIFY(d.get<QTextEdit>("txtDescription")->toPlainText().isEmpty());
        QVERIFY(d.get<QRadioButton>("radioTeam")->isChecked());
    }

    // The clipboard is cleared before each click, so a filled clipboard proves that click copied.
    // Copying neither closes the dialog nor emits a signal.
    void copyTwiceShowsOnePopup()
    {
        Dialog d;
        QGuiApplication::clipboard()->clear();
        d.click("btnCopyToClipboard");
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            Picture().toImage());
        QVERIFY(d.dialog.Popup()->isVisible());
        QGuiApplication::clipboard()->clear();
        d.click("btnCopyToClipboard");
        QVERIFY(!QGuiApplication::clipboard()->image().isNull());
        QVERIFY(d.dialog.isVisible());
        QVERIFY(d.emitted.isEmpty());
        // The popup is hidden so that it does not stay visible into later tests.
        d.dialog.Popup()->hide();
    }

    void passwordDialog_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // With "pw" and an empty confirmation the warning is about emptiness, not mismatch, so
        // emptiness is checked first.
        QTest::addColumn<QString>("warning"); // empty: accepted
        QTest::newRow("equal") << "pw"
                               << "pw"
                               << "";
        QTest::newRow("different") << "pw"
                                   << "px"
                                   << "Passwords are different!";
        QTest::newRow("confirmation empty") << "pw"
                                            << ""
                                            << "Password can not be empty!";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Password can not be empty!";
    }
    void passwordDialog()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, warning);
        PasswordSet dialog;
        QSignalSpy set(&dialog, &PasswordSet::SetPasswordSignal);
        dialog.show();
        dialog.findChild<QLineEdit *>("txtPassword")->setText(first);
        dialog.findChild<QLineEdit *>("txtPassword2")->setText(second);
        dialog.findChild<QPushButton *>("btnOK")->click();
        // The warning box is looked up by object name among the dialog's children. It must be
        // absent when the pair is accepted.
        auto *box = dialog.findChild<QMessageBox *>("passwordWarning");
        if (warning.isEmpty()) {
            QCOMPARE(set.count(), 1);
            // The emitted password is the first field's text.
            QCOMPARE(set.first().first().toString(), first);
            QVERIFY(!dialog.isVisible());
            QVERIFY(!box);
            return;
        }
        QCOMPARE(set.count(), 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(box);
        QCOMPARE(box->text(), warning);
        QCOMPARE(box->windowTitle(), QString("Password"));
        // After a rejection both fields are emptied, so the user has to type the password twice
        // again.
        QVERIFY(dialog.findChild<QLineEdit *>("txtPassword")->text().isEmpty());
        QVERIFY(dialog.findChild<QLineEdit *>("txtPassword2")->text().isEmpty());
    }

    // Cancelling the password dialog leaves the password set earlier in the main dialog's
    // txtPassword field.
    void passwordCancelKeepsThePassword()
    {
        Dialog d;
        d.dialog.OnSetPassword("before");
        d.dialog.PasswordDialog()->show();
        d.dialog.PasswordDialog()->findChild<QPushButton *>("btnCancel")->click();
        QCOMPARE(d.get<QLineEdit>("txtPassword")->text(), QString("before"));
    }
};

KW_TEST_MAIN(TestScreenSnapSaveDialog)
#include "tst_screensnapsavedialog.moc"
