/*
 * Checks UserStatusMenu: Attach takes a label and an ordered list of menus and actions, and Menu()
 * then holds one entry per item in that order, a submenu entry for each QMenu and the QAction
 * itself otherwise. A left press on the label opens the menu, a right press does not, and PopupAt
 * opens it directly.
 */
#include "testmain.h"
#include "userstatusmenu.h"

#include <QAction>
#include <QLabel>

// The status label's menu: its entries and what opens it.
class TestUserStatusMenu : public QObject
{
    Q_OBJECT

private slots:
    void entriesInOrder()
    {
        QMenu chat("Chat status");
        QMenu teams("Select team");
        QAction memo("Memo");
        QAction tracking("Tracking");
        QLabel label;
        UserStatusMenu menu;
        menu.Attach(&label, { &chat, &memo, &teams, &tracking });
        const QList<QAction *> entries = menu.Menu().actions();
        QCOMPARE(entries.size(), 4);
        // A QMenu comes in as its submenu entry, so the entry's menu() is compared.
        QCOMPARE(entries.at(0)->menu(), &chat);
        QCOMPARE(entries.at(1), &memo);
        QCOMPARE(entries.at(2)->menu(), &teams);
        QCOMPARE(entries.at(3), &tracking);
    }

    void opensOnLeftPress_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left") << int(Qt::LeftButton) << true;
        QTest::newRow("right") << int(Qt::RightButton) << false;
    }
    void opensOnLeftPress()
    {
        QFETCH(int, button);
        QFETCH(bool, opens);
        QMenu chat("Chat status");
        QMenu teams("Select team");
        QAction memo("Memo");
        QAction tracking("Tracking");
        QLabel label("ONLINE");
        // Shown so the simulated press reaches a mapped widget.
        label.show();
        UserStatusMenu menu;
        menu.Attach(&label, { &chat, &memo, &teams, &tracking });
        QTest::mousePress(&label, Qt::MouseButton(button), Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(menu.Menu().isVisible(), opens);
        // Hidden first, so the check after PopupAt holds whatever the press did.
        menu.Menu().hide();
        menu.PopupAt(QPoint(3, 3));
        QVERIFY(menu.Menu().isVisible());
        menu.Menu().hide();
    }
};

KW_TEST_MAIN(TestUserStatusMenu)
#include "tst_userstatusmenu.moc"
