#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class UniverseDeviceChecker;
}

// Warns that keyboard events cannot be counted on this desktop.
class UniverseDeviceChecker : public QDialog
{
    Q_OBJECT

public:
    explicit UniverseDeviceChecker(QWidget *parent = nullptr);
    ~UniverseDeviceChecker() override;

    // What to do to allow counting: an X11 session, or on Wayland read access to the input
    // devices.
    static QString Explanation(bool waylandSession);
    // Chooses the explanation (by default from the session the program runs in).
    void SetWaylandSession(bool waylandSession);

    // Whether the warning is due: warnings are on and input cannot be counted here.
    static bool ShouldShow(bool displayWarnings, bool countingPossible);
    // Shows the warning when it is due ("DISPLAY_WARNINGS" read now), once per run.
    // Returns whether it was shown.
    bool ShowIfNeeded(bool countingPossible);

private slots:
    void on_pushButton_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::UniverseDeviceChecker> m_ui;
    bool m_shown = false;
};
