/*
 * Exit works in two steps: the first call shows the confirmation dialog application-modal and
 * returns, and the dialog's confirm signal calls Exit again, which then quits. A cancel clears the
 * flag, so the next Exit asks again.
 */
#include "exitsequence.h"

#include "actionlog.h"
#include "exitconfirm.h"
#include "settingsprovider.h"

ExitSequence::ExitSequence(ExitConfirm &dialog, ActionLog &log, Quit quit, QObject *parent)
    : QObject(parent)
    , m_dialog(dialog)
    , m_log(log)
    , m_quit(std::move(quit))
{
    connect(&dialog, &ExitConfirm::ExitConfirm_Signal, this, &ExitSequence::Exit);
    connect(&dialog, &ExitConfirm::ExitCanceled_Signal, this, [this] { m_confirmShown = false; });
}

void ExitSequence::Exit()
{
    if (!m_confirmShown && SettingsProvider::Instance()->GetSettings().confirmAtExit) {
        m_confirmShown = true;
        m_log.Write("Show exit confirm");
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.show();
        m_log.Write("Show exit confirm - ok");
        return;
    }
    m_confirmShown = false;
    m_log.Write(100);
    m_quit();
}
