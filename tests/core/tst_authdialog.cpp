// The sign-in dialog's failure message: the generic text, and the certificate's cause under it.
#include "authdialog.h"
#include "referenceservice.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class TestAuthDialog : public QObject
{
    Q_OBJECT

    kwtest::ReferenceService m_service;

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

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
