#pragma once

#include "actionlog.h"
#include "fake/fakeinputactivity.h"
#include "miscfunctions.h"
#include "networkchecker.h"
#include "offlinestorage.h"
#include "popupwindow.h"
#include "restapi.h"
#include "settingsprovider.h"
#include "trackingsession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The objects a session needs, without the window: a service client that reaches nothing, an
// action log of its own, fake input counts and an empty offline store.
struct SessionFixture
{
    SessionFixture()
        : api(QString(), QString())
        , storage(nullptr, QStringLiteral("offlineStorage.bin"))
        , network(nullptr, NetworkChecker::ServiceHost(), 0)
        , session(misc, api, log, popup)
    {
        log.SetPath(dir.filePath("action.log"));
        log.SetEnabled(true);
        auto fake = std::make_unique<FakeInputActivity>();
        input = fake.get();
        misc.SetInputActivity(std::move(fake));
        storage.SetStorageFile(dir.filePath("store.bin"));
        storage.Clear();
    }

    QString LogText() const
    {
        LogFile::FlushAll();
        QFile file(log.Path());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    static void Set(const QString &key, const QVariant &value)
    {
        SettingsProvider::Instance()->SetValue(key, value);
    }

    QTemporaryDir dir;
    popupWindow popup;
    MiscFunctions misc;
    RestAPI api;
    ActionLog log;
    OfflineStorage storage;
    NetworkChecker network;
    TrackingSession session;
    FakeInputActivity *input = nullptr;
};
