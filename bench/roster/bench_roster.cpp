// Roster list refreshes on 20 teams x 50 members: the in-place update of a refresh that keeps
// the shape (goal under 5 ms), the activity pictures' update and a full redraw (goal under
// 50 ms), and the heap the rows hold. Prints the median of several runs of each. Runs offscreen
// unless QT_QPA_PLATFORM says otherwise; exits 1 when a goal is missed.

#include "benchgoals.h"
#include "kwresources.h"
#include "listwidgetmanager.h"
#include "rosterdelegate.h"
#include "rostersample.h"
#include "tempxdg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

double MedianMs(int runs, const std::function<void(int)> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work(i);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The service's next answer: every 20th member changes status and memo, turn by turn.
QList<rostersample::Group> Changed(const QList<rostersample::Group> &groups, int turn)
{
    QList<rostersample::Group> next = groups;
    int n = 0;
    for (rostersample::Group &g : next) {
        for (rostersample::Member &m : g.members) {
            if (n++ % 20 != turn % 20)
                continue;
            if (m.status == RosterManager::STATUS_ONLINE)
                m.status = RosterManager::STATUS_DND;
            else if (m.status == RosterManager::STATUS_DND)
                m.status = RosterManager::STATUS_ONLINE;
            m.memo = QString("Memo of turn %1").arg(turn);
        }
    }
    return next;
}

} // namespace

int main(int argc, char *argv[])
{
    kwtest::TempXdg xdg; // the settings' first run writes into a throw-away folder
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KwInitResources();

    QListWidget list;
    list.setItemDelegate(new RosterDelegate(&list));
    list.resize(304, 600);
    list.show();
    RosterManager model;
    ListWidgetManager manager;
    manager.SetListWidget(&list);
    manager.SetModel(&model);
    manager.SetAppearance(
        RosterAppearance::FromSettings(SettingsProvider::Instance()->GetSettings()));
    manager.SetShowOffline(true);

    const QList<rostersample::Group> groups = rostersample::Large(20, 50);
    manager.FirstLoad(groups);
    app.processEvents();
    const size_t withRows = HeapInUse();
    const int rowCount = list.count();
    list.clear();
    app.processEvents();
    const double rowsHeap = double(withRows) - double(HeapInUse());
    manager.FullRedraw();
    app.processEvents();
    std::printf("roster: %d rows (20 teams x 50 members, grouped, offline shown)\n", list.count());

    const int runs = 31;
    const double incremental = MedianMs(runs, [&](int i) { manager.NextLoad(Changed(groups, i)); });
    const double unchanged = MedianMs(runs, [&](int) { manager.NextLoad(model.GetGroups()); });
    const double snapshots
        = MedianMs(runs, [&](int) { manager.SnapshotsLoaded(model.GetGroups()); });
    const double full = MedianMs(runs, [&](int) { manager.FullRedraw(); });
    const double fullLaidOut = MedianMs(runs, [&](int) {
        manager.FullRedraw();
        list.doItemsLayout();
    });
    manager.SetShowGroups(false);
    const double fullUngrouped = MedianMs(runs, [&](int) { manager.FullRedraw(); });

    std::printf("incremental refresh, 50 members changed:   %8.3f ms (goal < 5 ms)\n", incremental);
    std::printf("incremental refresh, nothing changed:      %8.3f ms\n", unchanged);
    std::printf("activity pictures loaded, none changed:    %8.3f ms\n", snapshots);
    std::printf("full redraw:                               %8.3f ms (goal < 50 ms)\n", full);
    std::printf("full redraw and row layout:                %8.3f ms\n", fullLaidOut);
    std::printf("full redraw, ungrouped with duplicates out: %7.3f ms\n", fullUngrouped);
    std::printf("heap held by the %d rows:                 %8.0f KB (%.0f bytes a row)\n", rowCount,
        rowsHeap / 1024, rowsHeap / rowCount);
    BenchGoals goals;
    goals.AtMost("incremental refresh, 50 members changed", incremental, 5, "ms");
    goals.AtMost("full redraw", full, 50, "ms");
    return goals.ExitCode();
}
