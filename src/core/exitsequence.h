#pragma once

#include <QObject>

#include <functional>

class ActionLog;
class ExitConfirm;

// Leaving the program: the exit confirmation when the settings ask for one, then the quit.
class ExitSequence : public QObject
{
    Q_OBJECT

public:
    using Quit = std::function<void()>;

    ExitSequence(ExitConfirm &dialog, ActionLog &log, Quit quit, QObject *parent = nullptr);

    // Shows the confirmation the first time; quits when it is not wanted or already shown.
    void Exit();
    bool ConfirmationShown() const { return m_confirmShown; }

private:
    ExitConfirm &m_dialog;
    ActionLog &m_log;
    Quit m_quit;
    bool m_confirmShown = false;
};
