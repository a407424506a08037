#include "preferences.h"
#include "ui_preferences.h"

#include "globalhotkeys.h"
#include "hotkeyactions.h"
#include "popupsound.h"
#include "screenplacement.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

const int LogSizes[] = { 1, 2, 3, 5, 10, 20, 30 };

// The leading decimal number of a text; 0 when there is none.
int LeadingNumber(const QString &text)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^\\s*(\\d+)")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Checks the button of a value; values without a button check the last one.
void CheckChoice(const QList<QAbstractButton *> &buttons, int value)
{
    buttons.at(value >= 0 && value < buttons.size() ? value : buttons.size() - 1)->setChecked(true);
}

// The value of the checked button, or the old value when none is checked.
int CheckedChoice(const QList<QAbstractButton *> &buttons, int value)
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return i;
    }
    return value;
}

void SetIndex(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace

Preferences::Preferences(QWidget *parent)
    : QDialog(parent)
    , m_store(SettingsProvider::Instance())
    , m_ui(std::make_unique<Ui::Preferences>())
    , m_sound(std::make_unique<PopupSound>())
{
    m_ui->setupUi(this);
    for (int row = 0; row < m_ui->lstShortcuts->count(); ++row)
        m_rowTexts << m_ui->lstShortcuts->item(row)->text();
    m_ui->txtHotKey->installEventFilter(this);
    m_ui->optionsWidget->setCurrentIndex(0);
    m_ui->treeWidget->expandAll();

    const auto checks = findChildren<QAbstractButton *>();
    for (QAbstractButton *button : checks) {
        if (button->isCheckable())
            connect(button, &QAbstractButton::toggled, this, &Preferences::Changed);
    }
    const auto combos = findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        if (combo != m_ui->cmbWindowSelect)
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &Preferences::Changed);
    }
    for (QLineEdit *edit :
        { m_ui->txtKeepMemoCount, m_ui->txtPopupTime, m_ui->txtSoundPath, m_ui->txtLogLocation })
        connect(edit, &QLineEdit::textChanged, this, &Preferences::Changed);
    connect(m_ui->lstShortcuts, &QListWidget::currentRowChanged, this,
        [this](int row) { ShowHotKeyRow(row); });
    connect(m_ui->treeWidget, &QTreeWidget::currentItemChanged, this,
        [this] { ShowPage(m_ui->treeWidget->currentIndex()); });
    connect(m_ui->colorListWidget, &QListWidget::currentRowChanged, this,
        [this] { on_colorListWidget_clicked(m_ui->colorListWidget->currentIndex()); });
    m_ui->btnApply->setEnabled(false);
}

Preferences::~Preferences() = default;

void Preferences::SetHotKeyActions(HotKeyActions *actions)
{
    if (m_hotKeys)
        disconnect(m_hotKeys, nullptr, this, nullptr);
    m_hotKeys = actions;
    if (actions)
        connect(
            actions, &HotKeyActions::RegistrationChanged, this, &Preferences::UpdateHotKeyMarks);
    UpdateHotKeyMarks();
}

void Preferences::UpdateDesktopShortcutsNote()
{
    GlobalHotKeys *keys = GlobalHotKeys::Instance();
    connect(keys, &GlobalHotKeys::GrabsKeysChanged, this, &Preferences::UpdateDesktopShortcutsNote,
        Qt::UniqueConnection);
    m_ui->lblDesktopShortcuts->setVisible(!keys->GrabsKeys());
}

void Preferences::Open()
{
    activateWindow();
    raise();
    setModal(true);
    if (isVisible())
        Fill();
    showNormal();
}

void Preferences::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ScreenPlacement::CenterOnPrimary(this);
    m_ui->treeWidget->setCurrentItem(m_ui->treeWidget->topLevelItem(0));
    m_ui->optionsWidget->setCurrentIndex(0);
    Fill();
    m_ui->btnFont->setEnabled(false);
    m_ui->btnTextColor->setEnabled(false);
    m_ui->treeWidget->expandAll();
    m_ui->btnApply->setEnabled(false);
    m_ui->cmbWindowSelect->setCurrentIndex(0);
    FillElements();
    activateWindow();
}

void Preferences::Fill()
{
    m_filling = true;
    m_settings = m_store->GetSettings();
    const SettingsProvider::SETTINGS &s = m_settings;
    Ui::Preferences &ui = *m_ui;

    ui.chkAtSystemStartup->setChecked(s.runAtStartup);
    ui.chkSingInAtStart->setChecked(s.signInAtRun);
    ui.chkConfirmOnExit->setChecked(s.confirmAtExit);
    (s.openTeamRoomOrWorkWithTrackingTime ? ui.radioOpenTeamRoom : ui.radioStartStopTrackTime)
        ->setChecked(true);

    ui.chkReminder->setChecked(s.setReminderOnStop);
    ui.chkStopOnLock->setChecked(s.stopWhileComputerIsLocked);
    CheckChoice({ ui.radioDialog, ui.radionBalloon, ui.radioNone }, s.stopReminderType);
    SetIndex(ui.cmbStopReminderTimeOut, s.stopReminderTimeout);
    CheckChoice({ ui.radioDialog_2, ui.radionBalloon_2, ui.radioNone_2 }, s.memoReminderType);
    SetIndex(ui.cmbMemoReminderTimeout, s.memoReminderDelay);
    ui.chkKeepMemo->setChecked(s.keepPrevMemo);
    ui.txtKeepMemoCount->setText(QString::number(s.keepPrevMemo ? s.keepMemoCount : 0));
    (s.memoEnterAction ? ui.radionConfirmMemo : ui.radioAddNewLineToMemo)->setChecked(true);

    ui.chkEnablePopup->setChecked(s.enableSnapshots);
    ui.txtPopupTime->setText(QString::number(s.popupTimeout));
    ui.txtSoundPath->setText(s.soundMode == 2 ? s.ownSoundPath : QString());
    if (s.soundMode == 1)
        ui.radionSoundDefault->setChecked(true);
    else if (s.soundMode == 2)
        ui.radionOwnSound->setChecked(true);
    else
        ui.radioSoundOff->setChecked(true);

    ui.chkStartMinim->setChecked(s.startMinimized);
    ui.chkDisplaySecWarnings->setChecked(s.displayWarnings);
    ui.chkStatusAtStopTrackingTime->setChecked(s.setMyChatStatusToPrivateWhenStop);
    ui.chkStatusAtStartTrackingTime->setChecked(s.setMyChatStatusToWorkingAtStart);
    ui.txtLogLocation->setText(s.logLocation);
    ui.chkLimitSize->setChecked(s.isLimitLogSize);
    const int *size = std::find(std::begin(LogSizes), std::end(LogSizes), s.totalLogSize);
    ui.cmbLimitSize->setCurrentIndex(size == std::end(LogSizes) ? 0 : int(size - LogSizes));

    ui.lstShortcuts->setCurrentRow(0);
    ShowHotKeyRow(0);
    UpdateHotKeyMarks();
    UpdateDesktopShortcutsNote();
    UpdateEnabledStates();
    m_filling = false;
}

void Preferences::ReadControls()
{
    SettingsProvider::SETTINGS &s = m_settings;
    Ui::Preferences &ui = *m_ui;

    s.runAtStartup = ui.chkAtSystemStartup->isChecked();
    s.signInAtRun = ui.chkSingInAtStart->isChecked();
    s.confirmAtExit = ui.chkConfirmOnExit->isChecked();
    s.openTeamRoomOrWorkWithTrackingTime = CheckedChoice(
        { ui.radioStartStopTrackTime, ui.radioOpenTeamRoom }, s.openTeamRoomOrWorkWithTrackingTime);

    s.setReminderOnStop = ui.chkReminder->isChecked();
    s.stopWhileComputerIsLocked = ui.chkStopOnLock->isChecked();
    s.stopReminderType
        = CheckedChoice({ ui.radioDialog, ui.radionBalloon, ui.radioNone }, s.stopReminderType);
    s.stopReminderTimeout = ui.cmbStopReminderTimeOut->currentIndex();
    s.memoReminderType = CheckedChoice(
        { ui.radioDialog_2, ui.radionBalloon_2, ui.radioNone_2 }, s.memoReminderType);
    s.memoReminderDelay = ui.cmbMemoReminderTimeout->currentIndex();
    s.keepPrevMemo = ui.chkKeepMemo->isChecked();
    s.keepMemoCount = LeadingNumber(ui.txtKeepMemoCount->text());
    s.memoEnterAction
        = CheckedChoice({ ui.radioAddNewLineToMemo, ui.radionConfirmMemo }, s.memoEnterAction);

    s.enableSnapshots = ui.chkEnablePopup->isChecked();
    s.popupTimeout = LeadingNumber(ui.txtPopupTime->text());
    s.soundMode = CheckedChoice(
        { ui.radioSoundOff, ui.radionSoundDefault, ui.radionOwnSound }, s.soundMode);
    if (ui.radionOwnSound->isChecked())
        s.ownSoundPath = ui.txtSoundPath->text();

    s.startMinimized = ui.chkStartMinim->isChecked();
    s.displayWarnings = ui.chkDisplaySecWarnings->isChecked();
    s.setMyChatStatusToPrivateWhenStop = ui.chkStatusAtStopTrackingTime->isChecked();
    s.setMyChatStatusToWorkingAtStart = ui.chkStatusAtStartTrackingTime->isChecked();
    s.logLocation = ui.txtLogLocation->text();
    s.isLimitLogSize = ui.chkLimitSize->isChecked();
    const int sizeIndex = ui.cmbLimitSize->currentIndex();
    s.totalLogSize
        = sizeIndex >= 0 && sizeIndex < int(std::size(LogSizes)) ? LogSizes[sizeIndex] : 1;
}

void Preferences::UpdateEnabledStates()
{
    Ui::Preferences &ui = *m_ui;
    ui.cmbStopReminderTimeOut->setEnabled(!ui.radioNone->isChecked());
    ui.cmbMemoReminderTimeout->setEnabled(!ui.radioNone_2->isChecked());
    ui.txtKeepMemoCount->setEnabled(ui.chkKeepMemo->isChecked());
    const bool popup = ui.chkEnablePopup->isChecked();
    ui.txtPopupTime->setEnabled(popup);
    ui.radioSoundOff->setEnabled(popup);
    ui.radionSoundDefault->setEnabled(popup);
    ui.radionOwnSound->setEnabled(popup);
    ui.btnPlay->setEnabled(ui.radionSoundDefault->isChecked() || ui.radionOwnSound->isChecked());
    ui.btnBrowse->setEnabled(ui.radionOwnSound->isChecked());
}

void Preferences::Changed()
{
    UpdateEnabledStates();
    if (!m_filling)
        m_ui->btnApply->setEnabled(true);
}

void Preferences::on_btnApply_clicked()
{
    ReadControls();
    m_store->SaveSettings(m_settings);
    m_ui->btnApply->setEnabled(false);
    emit OnSettingsApply();
    UpdateHotKeyMarks();
}

void Preferences::on_btnOK_clicked()
{
    on_btnApply_clicked();
    close();
}

void Preferences::on_btnCancel_clicked()
{
    close();
}

void Preferences::on_treeWidget_clicked(const QModelIndex &index)
{
    ShowPage(index);
}

void Preferences::ShowPage(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString text = index.data().toString();
    const QModelIndex parent = index.parent();
    const QString parentText = parent.data().toString();
    int page = -1;
    if (!parent.isValid()) {
        if (text == tr("General"))
            page = 0;
    } else if (parentText == tr("General") && !parent.parent().isValid()) {
        if (text == tr("Time tracking"))
            page = 1;
    } else if (parentText == tr("Time tracking")) {
        if (text == tr("Snapshots"))
            page = 2;
    } else if (parentText == tr("Advanced")) {
        if (text == tr("General"))
            page = 3;
        else if (text == tr("Appearance"))
            page = 4;
        else if (text == tr("Hotkeys"))
            page = 5;
    }
    if (page < 0)
        return;
    if (page == 4)
        FillElements();
    m_ui->optionsWidget->setCurrentIndex(page);
}

// Hot keys

void Preferences::on_lstShortcuts_itemClicked(QListWidgetItem *item)
{
    ShowHotKeyRow(m_ui->lstShortcuts->row(item));
}

void Preferences::ShowHotKeyRow(int row)
{
    const int slot = HotKeyActions::SettingIndex(row);
    if (slot < 0)
        return;
    const bool filling = std::exchange(m_filling, true);
    m_hotKeyRow = row;
    const QString text = m_settings.hotKeys[slot];
    m_ui->chkCtrlKey->setChecked(text.contains(QLatin1String("Ctrl+")));
    m_ui->chkAltKey->setChecked(text.contains(QLatin1String("Alt+")));
    m_ui->chkShift->setChecked(text.contains(QLatin1String("Shift+")));
    m_ui->txtHotKey->setText(HotKeyActions::KeyName(text));
    m_filling = filling;
    UpdateHotKeyMarks();
}

void Preferences::RecomposeHotKey()
{
    const int slot = HotKeyActions::SettingIndex(m_hotKeyRow);
    if (slot < 0)
        return;
    QString text;
    if (m_ui->chkCtrlKey->isChecked())
        text += QLatin1String("Ctrl+");
    if (m_ui->chkAltKey->isChecked())
        text += QLatin1String("Alt+");
    if (m_ui->chkShift->isChecked())
        text += QLatin1String("Shift+");
    text += m_ui->txtHotKey->text();
    m_settings.hotKeys[slot] = text;
    m_ui->btnApply->setEnabled(true);
    UpdateHotKeyMarks();
}

void Preferences::UpdateHotKeyMarks()
{
    QString state;
    for (int row = 0; row < m_ui->lstShortcuts->count() && row < m_rowTexts.size(); ++row) {
        QListWidgetItem *item = m_ui->lstShortcuts->item(row);
        const QString text = m_settings.hotKeys[HotKeyActions::SettingIndex(row)];
        const bool unavailable = m_hotKeys && !text.isEmpty() && m_hotKeys->IsUnavailable(row)
            && m_hotKeys->KeyText(row) == text;
        item->setText(unavailable ? tr("%1 (in use by another program)").arg(m_rowTexts[row])
                                  : m_rowTexts[row]);
        item->setForeground(unavailable ? QBrush(QColor(180, 0, 0)) : QBrush());
        if (unavailable && row == m_hotKeyRow)
            state = tr("%1 is in use by another program. Choose another combination.").arg(text);
    }
    m_ui->lblKeyState->setText(state);
    m_ui->lblKeyState->setVisible(!state.isEmpty());
}

void Preferences::on_chkCtrlKey_clicked()
{
    RecomposeHotKey();
}

void Preferences::on_chkAltKey_clicked()
{
    RecomposeHotKey();
}

void Preferences::on_chkShift_clicked()
{
    RecomposeHotKey();
}

void Preferences::on_btnReset_clicked()
{
    m_store->ResetHotKeys();
    Fill();
    m_ui->btnApply->setEnabled(true);
}

bool Preferences::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ui->txtHotKey)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text
            = QKeySequence(key->key() | int(key->modifiers())).toString(QKeySequence::PortableText);
        if (text.size() <= 2) {
            m_ui->txtHotKey->setText(text);
            m_ui->txtHotKey->selectAll();
            RecomposeHotKey();
        }
        return true;
    }
    case QEvent::FocusIn:
        QTimer::singleShot(0, m_ui->txtHotKey, &QLineEdit::selectAll);
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        m_ui->txtHotKey->selectAll();
        m_ui->btnApply->setEnabled(true);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Appearance

SettingsProvider::FONT_SETTINGS *Preferences::FontOf(int element)
{
    switch (element) {
    case GroupName:
        return &m_settings.groupFont;
    case UserNameActive:
        return &m_settings.userNameActiveFont;
    case MemoActive:
        return &m_settings.memoActiveFont;
    case UserNameInActive:
        return &m_settings.userNameInActiveFont;
    case ChatMessages:
        return &m_settings.chatMessagesFont;
    default:
        return nullptr;
    }
}

QColor *Preferences::ColorOf(int element)
{
    switch (element) {
    case GroupCursorBackground:
        return &m_settings.groupCursorBackground;
    case GroupCursorBorder:
        return &m_settings.groupCursorBorder;
    case UserCursorBackground:
        return &m_settings.userCursorBackground;
    case UserCursorBorder:
        return &m_settings.userCursorBorder;
    case ChatRecentIncoming:
        return &m_settings.chatRecentIncomingMessagesColor;
    case ChatRecentOutgoing:
        return &m_settings.chatRecentOutgoingMessagesColor;
    case ChatIncoming:
        return &m_settings.chatIncomingMessagesColor;
    case ChatOutgoing:
        return &m_settings.chatOutgoingMessagesColor;
    case ChatMessages:
        return nullptr; // the messages font has no colour of its own
    default:
        return FontOf(element) ? &FontOf(element)->color : nullptr;
    }
}

void Preferences::FillElements()
{
    QListWidget *list = m_ui->colorListWidget;
    list->clear();
    QList<QPair<int, QString>> elements;
    if (m_ui->cmbWindowSelect->currentIndex() == 1) {
        elements = { { ChatMessages, tr("Messages") },
            { ChatRecentIncoming, tr("Recent Incoming Message") },
            { ChatRecentOutgoing, tr("Recent Outgoing Message") },
            { ChatIncoming, tr("Incoming Message") }, { ChatOutgoing, tr("Outgoing Message") } };
    } else {
        elements = { { GroupName, tr("Group name") }, { UserNameActive, tr("User name (active)") },
            { MemoActive, tr("Memo (active)") }, { UserNameInActive, tr("User name (inactive)") },
            { GroupCursorBackground, tr("Group cursor background") },
            { GroupCursorBorder, tr("Group cursor border") },
            { UserCursorBackground, tr("User cursor background") },
            { UserCursorBorder, tr("User cursor border") } };
    }
    for (const auto &element : qAsConst(elements)) {
        auto *item = new QListWidgetItem(element.second, list);
        item->setData(Qt::UserRole, element.first);
        DrawElement(item);
    }
    m_ui->btnFont->setEnabled(false);
    m_ui->btnTextColor->setEnabled(false);
}

void Preferences::DrawElement(QListWidgetItem *item)
{
    const int element = item->data(Qt::UserRole).toInt();
    if (const SettingsProvider::FONT_SETTINGS *font = FontOf(element)) {
        QFont f(font->name, font->size, font->bold ? QFont::Bold : QFont::Normal, font->italic);
        // Families missing here fall back to the desktop's sans-serif.
        f.setStyleHint(QFont::SansSerif);
        item->setFont(f);
    }
    const QColor *color = ColorOf(element);
    const QColor foreground = color && color->isValid() ? *color : palette().color(QPalette::Text);
    item->setForeground(foreground);
    // Light colours are shown on the dark strip colour, so they stay readable.
    item->setBackground(foreground.lightness() > 200 ? QBrush(QColor(0x32, 0x32, 0x32)) : QBrush());
}

void Preferences::on_cmbWindowSelect_activated(int)
{
    FillElements();
}

void Preferences::on_colorListWidget_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int element = index.data(Qt::UserRole).toInt();
    m_ui->btnFont->setEnabled(FontOf(element) != nullptr);
    m_ui->btnTextColor->setEnabled(ColorOf(element) != nullptr);
}

void Preferences::on_btnFont_clicked()
{
    QListWidgetItem *item = m_ui->colorListWidget->currentItem();
    SettingsProvider::FONT_SETTINGS *font
        = item ? FontOf(item->data(Qt::UserRole).toInt()) : nullptr;
    if (!font)
        return;
    QFont chosen;
    if (!ChooseFont(item->font(), &chosen))
        return;
    font->name = chosen.family();
    font->size = chosen.pointSize();
    font->bold = chosen.weight() > QFont::Normal;
    font->italic = chosen.style() != QFont::StyleNormal;
    DrawElement(item);
    m_ui->btnApply->setEnabled(true);
}

void Preferences::on_btnTextColor_clicked()
{
    QListWidgetItem *item = m_ui->colorListWidget->currentItem();
    QColor *color = item ? ColorOf(item->data(Qt::UserRole).toInt()) : nullptr;
    if (!color)
        return;
    const QColor chosen = ChooseColor(Qt::white);
    if (!chosen.isValid())
        return;
    *color = chosen;
    DrawElement(item);
    m_ui->btnApply->setEnabled(true);
}

void Preferences::on_btnResetToDefaultColor_clicked()
{
    m_store->ResetAppearance();
    Fill();
    FillElements();
    m_ui->btnApply->setEnabled(true);
}

void Preferences::on_btnResetAllSettings_clicked()
{
    m_store->ResetAllSettings();
    // The controls show the reset values, so a later Apply keeps them.
    Fill();
    FillElements();
    m_ui->btnApply->setEnabled(true);
}

// Sound and log

void Preferences::on_btnBrowse_clicked()
{
    const QString path = ChooseSoundFile();
    if (!path.isEmpty())
        m_ui->txtSoundPath->setText(path);
}

void Preferences::on_btnPlay_clicked()
{
    if (m_ui->radionSoundDefault->isChecked())
        m_sound->Play(QString::fromLatin1(PopupSound::BuiltInSound));
    else
        m_sound->Play(m_ui->txtSoundPath->text());
}

void Preferences::on_btnBrowseForLogFolder_clicked()
{
    const QString folder = ChooseLogFolder();
    if (!folder.isEmpty())
        m_ui->txtLogLocation->setText(folder);
}

void Preferences::on_btnStopStartLogging_clicked()
{
    const bool stopping = m_ui->btnStopStartLogging->text() == tr("Stop logging");
    m_ui->btnStopStartLogging->setText(stopping ? tr("Start logging") : tr("Stop logging"));
    emit StopStartLoggingRequest();
}

QColor Preferences::ChooseColor(const QColor &initial)
{
    return QColorDialog::getColor(initial, this);
}

bool Preferences::ChooseFont(const QFont &initial, QFont *chosen)
{
    bool ok = false;
    *chosen = QFontDialog::getFont(&ok, initial, this);
    return ok;
}

QString Preferences::ChooseSoundFile()
{
    return QFileDialog::getOpenFileName(
        this, tr("Open sound..."), QString(), tr("Sound files(*.wav)"));
}

QString Preferences::ChooseLogFolder()
{
    return QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
}
