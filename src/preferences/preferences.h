#pragma once

#include "settingsprovider.h"

#include <QDialog>
#include <QModelIndex>
#include <QPointer>

#include <memory>

namespace Ui {
class Preferences;
}

class HotKeyActions;
class PopupSound;
class QListWidgetItem;

// The preferences dialog: edits a working copy of the settings and writes it on Apply or OK.
class Preferences : public QDialog
{
    Q_OBJECT

public:
    explicit Preferences(QWidget *parent = nullptr);
    ~Preferences() override;

    // Marks the hot keys these actions could not register (held by another program).
    void SetHotKeyActions(HotKeyActions *actions);
    // Brings the dialog to the front with the current settings, modal.
    void Open();

signals:
    void OnSettingsApply();
    void StopStartLoggingRequest();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The standard dialogs; an empty or invalid answer means cancelled.
    virtual QColor ChooseColor(const QColor &initial);
    virtual bool ChooseFont(const QFont &initial, QFont *chosen);
    virtual QString ChooseSoundFile();
    virtual QString ChooseLogFolder();

private slots:
    // The hot key page's note on the desktop's own shortcut settings, shown only where no
    // program can grab keys.
    void UpdateDesktopShortcutsNote();
    void on_btnApply_clicked();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_treeWidget_clicked(const QModelIndex &index);
    void on_lstShortcuts_itemClicked(QListWidgetItem *item);
    void on_chkCtrlKey_clicked();
    void on_chkAltKey_clicked();
    void on_chkShift_clicked();
    void on_btnReset_clicked();
    void on_cmbWindowSelect_activated(int index);
    void on_colorListWidget_clicked(const QModelIndex &index);
    void on_btnFont_clicked();
    void on_btnTextColor_clicked();
    void on_btnResetToDefaultColor_clicked();
    void on_btnResetAllSettings_clicked();
    void on_btnBrowse_clicked();
    void on_btnPlay_clicked();
    void on_btnBrowseForLogFolder_clicked();
    void on_btnStopStartLogging_clicked();

private:
    enum Element {
        GroupName,
        UserNameActive,
        MemoActive,
        UserNameInActive,
        GroupCursorBackground,
        GroupCursorBorder,
        UserCursorBackground,
        UserCursorBorder,
        ChatMessages,
        ChatRecentIncoming,
        ChatRecentOutgoing,
        ChatIncoming,
        ChatOutgoing,
    };

    void Fill();
    void ReadControls();
    void UpdateEnabledStates();
    void Changed();
    void ShowPage(const QModelIndex &index);
    void ShowHotKeyRow(int row);
    void RecomposeHotKey();
    void UpdateHotKeyMarks();
    void FillElements();
    void DrawElement(QListWidgetItem *item);
    SettingsProvider::FONT_SETTINGS *FontOf(int element);
    QColor *ColorOf(int element);

    SettingsProvider *m_store;
    SettingsProvider::SETTINGS m_settings;
    std::unique_ptr<Ui::Preferences> m_ui;
    std::unique_ptr<PopupSound> m_sound;
    QPointer<HotKeyActions> m_hotKeys;
    QStringList m_rowTexts;
    int m_hotKeyRow = 0;
    bool m_filling = false;
};
