// The sign-in dialog's failure message: the generic text, and the certificate's cause under it;
// what the dialog keeps while hidden after a sign-in.
#include "authdialog.h"
#include "kwresources.h"
#include "referenceservice.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QBackingStore>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

class TestAuthDialog : public QObject
{
    Q_OBJECT

    kwtest::ReferenceService m_service;

private slots:
    void initTestCase()
    {
        KwInitResources();
        QVERIFY(m_service.start());
    }

    // Hidden after the sign-in, the dialog holds no window, pixels, style sheet or field text;
    // shown again (sign-out) it looks as before, its fields filled from the stored credentials.
    void releasedWhileHidden()
    {
        m_service.configureClient();
        AuthDialog dialog;
        dialog.SetAutoSignIn(false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *name = dialog.findChild<QLineEdit *>("txtLoginName");
        auto *password = dialog.findChild<QLineEdit *>("txtLoginPassword");
        name->setText("dana");
        password->setText("dana-pass");
        const QString sheet = dialog.styleSheet();
        const QSize size = dialog.size();
        QVERIFY(!sheet.isEmpty());
        QVERIFY(dialog.backingStore());
        // compared without a caret: where the focus goes after a sign-in is not the point here
        if (QWidget *focus = dialog.focusWidget())
            focus->clearFocus();
        const QImage before = dialog.grab().toImage();

        QSignalSpy signedIn(&dialog, &AuthDialog::OnAuthComplete);
        dialog.on_btnLogIn_clicked();
        QVERIFY(signedIn.wait(15000));
        QVERIFY(dialog.isHidden());
        QTRY_VERIFY(!dialog.backingStore());
        QVERIFY(!dialog.windowHandle());
        QVERIFY(name->text().isEmpty() && password->text().isEmpty());
        QVERIFY(dialog.styleSheet().isEmpty());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.backingStore());
        QCOMPARE(dialog.styleSheet(), sheet);
        QCOMPARE(dialog.size(), size);
        QCOMPARE(name->text(), QString("dana"));
        QCOMPARE(password->text(), QString("dana-pass"));
        QVERIFY(name->isEnabled() && password->isEnabled());
        if (QWidget *focus = dialog.focusWidget())
            focus->clearFocus();
        const QImage after = dialog.grab().toImage();
        QDir().mkpath(qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots");
        after.save(qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots/signin_shown_again.png");
        QCOMPARE(after, before);
        dialog.hide();
        SettingsProvider::Instance()->SaveCredentials(QString(), QString());
    }

    void failureMessage_data()
    {
        QTest::addColumn<bool>("trustService");
        QTest::addColumn<bool>("serviceUp");
        QTest::addColumn<QString>("expected");
        const QString generic = "Some errors on login\r\nPlease check your network";
        QTest::newRow("untrusted certificate")
            << false << true << generic + "\r\nThe certificate of 127.0.0.1 is not trusted";
        QTest::newRow("connection refused") << true << false << generic;
    }

    void failureMessage()
    {
        QFETCH(bool, trustService);
        QFETCH(bool, serviceUp);
        QFETCH(QString, expected);
        m_service.configureClient();
        if (!trustService)
            SettingsProvider::Instance()->SetValue("/service/CaCertificates", QString());
        if (!serviceUp)
            m_service.stop();

        AuthDialog dialog;
        dialog.show();
        dialog.findChild<QLineEdit *>("txtLoginName")->setText("dana");
        dialog.findChild<QLineEdit *>("txtLoginPassword")->setText("dana-pass");
        QString shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        poll.start(20);
        dialog.on_btnLogIn_clicked();
        QVERIFY(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 15000));
        QCOMPARE(shown, expected);
    }
};

KW_TEST_MAIN(TestAuthDialog)
#include "tst_authdialog.moc"
