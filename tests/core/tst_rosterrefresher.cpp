/*
 * Tests RosterRefresher over a real RestAPI whose requests fail at once, a RosterManager shown
 * through a ListWidgetManager on a detached list, and an ActionLog. HandleAnswer is fed RestAPI
 * states directly. A members answer starts the refresh and pictures timers and emits MembersLoaded
 * every time, an avatars answer starts the avatars timer, and answers of other kinds are refused.
 * Stop halts the timers, and a later members answer starts them again.
 */
#include "actionlog.h"
#include "intervals.h"
#include "listwidgetmanager.h"
#include "rosterrefresher.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QListWidget>
#include <QSignalSpy>

// The refresh timers and which answers the refresher takes, without the window.
class TestRosterRefresher : public QObject
{
    Q_OBJECT

    std::unique_ptr<RestAPI> m_api;
    std::unique_ptr<QListWidget> m_list;
    std::unique_ptr<RosterManager> m_model;
    std::unique_ptr<ListWidgetManager> m_manager;
    std::unique_ptr<RosterRefresher> r;
    ActionLog m_log;

private slots:
    void initTestCase()
    {
        RestAPI::SetOnlineTest([] { return false; }); // requests fail at once
        SettingsProvider::Instance()->GetSettings();
        SettingsProvider::Instance()->SetValue("/service/ApiUrl", "https://127.0.0.1:9");
    }

    void init()
    {
        m_api = std::make_unique<RestAPI>(QString(), QString());
        m_list = std::make_unique<QListWidget>();
        m_model = std::make_unique<RosterManager>();
        m_manager = std::make_unique<ListWidgetManager>();
        m_manager->SetListWidget(m_list.get());
        m_manager->SetModel(m_model.get());
        // Built last from references to the API, manager and log, which must outlive it.
        r = std::make_unique<RosterRefresher>(*m_api, *m_manager, m_log);
    }

    void cleanup()
    {
        // Torn down in reverse, the refresher first, since it refers to the objects after it.
        r.reset();
        m_manager.reset();
        m_model.reset();
        m_list.reset();
        m_api.reset();
    }

    void membersStartTheTimersOnce()
    {
        QSignalSpy loaded(r.get(), &RosterRefresher::MembersLoaded);
        r->Begin();
        // Begin alone starts no timer; the first members answer does.
        QVERIFY(!r->RefreshTimer().isActive());
        QVERIFY(r->HandleAnswer(RestAPI::UsersLoadedState));
        QVERIFY(r->RefreshTimer().isActive());
        QCOMPARE(r->RefreshTimer().interval(), Intervals::RosterRefresh);
        QVERIFY(r->PicturesTimer().isActive());
        QCOMPARE(loaded.count(), 1);
        // A second members answer is still taken and emits again.
        QVERIFY(r->HandleAnswer(RestAPI::UsersLoadedState));
        QCOMPARE(loaded.count(), 2);
        r->Stop();
        QVERIFY(!r->RefreshTimer().isActive());
        QVERIFY(!r->PicturesTimer().isActive());
        // After Stop, the next members answer restarts the refresh timer.
        QVERIFY(r->HandleAnswer(RestAPI::UsersLoadedState));
        QVERIFY(r->RefreshTimer().isActive());
    }

    void avatarsAndPictures()
    {
        QVERIFY(!r->AvatarsTimer().isActive());
        QVERIFY(r->HandleAnswer(RestAPI::AvatarsLoadedState));
        QVERIFY(r->AvatarsTimer().isActive());
        QCOMPARE(r->AvatarsTimer().interval(), Intervals::Avatars);
        QVERIFY(r->HandleAnswer(RestAPI::SnapshotsLoadedState));
    }

    void picturesFollowTheRosterScreen()
    {
        // Pictures are kept for the pixel ratio of the screen the list is on, at each refresh.
        const qreal expected = m_list->devicePixelRatioF() > 1.0 ? 2.0 : 1.0;
        for (auto refresh : { &RosterRefresher::Begin, &RosterRefresher::RefreshPictures,
                 &RosterRefresher::RefreshAvatars }) {
            // The opposite scale is set first, so each call must set it back: on a ratio 1 screen,
            // 2.0 is set and 1.0 expected.
            m_api->SetPictureScale(expected == 1.0 ? 2.0 : 1.0);
            (r.get()->*refresh)();
            QCOMPARE(m_api->PictureScale(), expected);
        }
    }

    void otherAnswersAreLeft_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("teams") << int(RestAPI::GetTeamsState);
        QTest::newRow("upload") << int(RestAPI::ScreenshotUpload);
        QTest::newRow("about") << int(RestAPI::AboutState);
    }
    void otherAnswersAreLeft()
    {
        QFETCH(int, state);
        QVERIFY(!r->HandleAnswer(RestAPI::ApiState(state)));
        // A refused answer starts no timer.
        QVERIFY(!r->RefreshTimer().isActive());
    }
};

KW_TEST_MAIN(TestRosterRefresher)
#include "tst_rosterrefresher.moc"
