/*
 * Memo dialog that fills its editor and history list from the company's stored memos each time it
 * is shown. On OK it saves the memo and the remind mode, then emits the text with its remind
 * delay. SetUserInfo must give a company name first, or Populate leaves the fields as they were.
 */
#include "memo.h"
#include "ui_memo.h"

#include "intervals.h"
#include "screenplacement.h"
#include "settingsprovider.h"

#include <QKeyEvent>

#include <iterator>

Memo::Memo(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::Memo>())
{
    m_ui->setupUi(this);
    m_ui->txtMemo->installEventFilter(this);
}

Memo::~Memo() = default;

void Memo::SetUserInfo(const QString &userName, const QString &companyName)
{
    m_userName = userName;
    m_companyName = companyName;
    m_ui->lblUserName->setText(userName);
    m_ui->lblUserCompany->setText(companyName);
}

int Memo::RemindDelay(int index)
{
    // An index outside Intervals::MemoRemind gives delay 0.
    if (index < 0 || index >= int(std::size(Intervals::MemoRemind)))
        return 0;
    return Intervals::MemoRemind[index];
}

void Memo::showEvent(QShowEvent *event)
{
    raise();
    activateWindow();
    // Populate's clear and addItem change the combo's current index. With m_populated false,
    // ChoosePrevious ignores those signals and the newest memo stays in the editor.
    m_populated = false;
    Populate();
    m_populated = true;

    QDialog::showEvent(event);

    ScreenPlacement::CenterOnPrimary(this);
    m_ui->txtMemo->setFocus();
    activateWindow();
    raise();
}

void Memo::Populate()
{
    if (m_companyName.isEmpty())
        return;
    m_ui->cmbPrevious->clear();
    m_ui->cmbPrevious->setEnabled(true);
    m_ui->txtMemo->clear();

    SettingsProvider *settings = SettingsProvider::Instance();
    const QList<SettingsProvider::MEMO_ENTRY> memos = settings->GetCompanyMemos(m_companyName);
    const int n = memos.size();
    if (n < 2) {
        m_ui->cmbPrevious->setEnabled(false);
        if (n == 1)
            m_ui->txtMemo->setPlainText(memos[0].memo);
    } else {
        // The combo lists the older memos newest first, and the last memo goes in the editor. With
        // four memos the items are memos 2, 1 and 0. A multi-line memo shows only its first line
        // followed by "...".
        for (int i = n - 2; i >= 0; --i) {
            QString text = memos[i].memo;
            const int lineBreak = text.indexOf(QLatin1Char('\n'));
            if (lineBreak >= 0)
                text = text.left(lineBreak) + QStringLiteral("...");
            m_ui->cmbPrevious->addItem(text);
        }
        m_ui->txtMemo->setPlainText(memos[n - 1].memo);
    }
    m_currentMemo = m_ui->txtMemo->toPlainText();
    m_ui->cmbRemindMode->setCurrentIndex(settings->GetSettings().remindMode);
}

void Memo::ChoosePrevious()
{
    if (!m_populated)
        return;
    const int count = m_ui->cmbPrevious->count();
    const int index = m_ui->cmbPrevious->currentIndex();
    if (index < 0)
        return;
    // count - index - 1 undoes that order: with three items, index 0 asks for memo 2.
    const SettingsProvider::MEMO_ENTRY entry
        = SettingsProvider::Instance()->GetCompanyMemo(m_companyName, count - index - 1);
    m_ui->txtMemo->setPlainText(entry.memo);
}

void Memo::on_cmbPrevious_activated(const QString &)
{
    ChoosePrevious();
}

void Memo::on_cmbPrevious_currentIndexChanged(const QString &)
{
    ChoosePrevious();
}

void Memo::on_btnOk_clicked()
{
    SettingsProvider *settings = SettingsProvider::Instance();
    const int remindIndex = m_ui->cmbRemindMode->currentIndex();
    settings->SetValue("REMIND_MODE", remindIndex);

    const SettingsProvider::SETTINGS s = settings->GetSettings();
    const QString text = m_ui->txtMemo->toPlainText();
    // A memo is stored only when keeping is on, the text is not empty and it differs from the memo
    // last accepted.
    if (s.keepPrevMemo && !text.isEmpty() && text != m_currentMemo)
        settings->AddMemo(text, m_companyName, s.keepMemoCount);

    m_currentMemo = text;
    emit MemoIsChanged(m_currentMemo, RemindDelay(remindIndex));
    accept();
}

void Memo::on_btnCancel_clicked()
{
    reject();
}

// Cancel, Escape and the window's close button all end the dialog the same way.
void Memo::reject()
{
    // Cancel is reported only when there is no memo at all, neither accepted nor stored. Either
    // way the editor goes back to the last accepted memo.
    if (m_currentMemo.isEmpty() && SettingsProvider::Instance()->GetPreviousMemos().isEmpty())
        emit MemoIsCanceled();
    m_ui->txtMemo->setPlainText(m_currentMemo);
    QDialog::reject();
}

bool Memo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->txtMemo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return) {
            const bool enterConfirms = SettingsProvider::Instance()->GetSettings().memoEnterAction;
            // Return confirms when the setting says so, or when exactly Ctrl is held. Otherwise it
            // reaches the editor as a line break.
            if (enterConfirms || key->modifiers() == Qt::ControlModifier) {
                on_btnOk_clicked();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
