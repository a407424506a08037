#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMetaType>

#include <memory>

namespace Ui {
class textTool;
}

// The text dialog of the snap editor: text, font, and a contrasting background.
class textTool : public QDialog
{
    Q_OBJECT

public:
    struct TEXT_PROPERTY
    {
        QFont font;
        QColor color;
        QString text;
        bool contrast = false;
        QColor background;
    };

    explicit textTool(QWidget *parent = nullptr);
    ~textTool() override;

    // Prepares the dialog for a new text: empty text, the default font with the check boxes'
    // styles applied to it.
    void Reset();
    void SetTextColor(const QColor &color);
    void SetCalloutMode();
    bool CalloutMode() const { return m_calloutMode; }
    QFont CurrentFont() const { return m_textProperty.font; }
    QColor ContrastColor() const { return m_contrastColor; }

signals:
    void TextEditCompleted(textTool::TEXT_PROPERTY text, bool isCalloutMode);

public slots:
    void on_chkContrast_clicked();
    void on_btnOK_clicked();
    void on_cmbFontName_currentIndexChanged(const QString &name);
    void on_cmbFontSize_currentIndexChanged(const QString &size);
    void on_cmbFontSize_editTextChanged(const QString &size);
    void on_chkStrike_clicked();
    void on_chkUnderLine_clicked();
    void on_chkItalic_clicked();
    void on_chkBold_clicked();
    void on_btnCancel_clicked();

private:
    void UpdatePreview();
    void ApplyFont();
    void ApplyStyles();

    std::unique_ptr<Ui::textTool> m_ui;
    TEXT_PROPERTY m_textProperty;
    QColor m_contrastColor;
    bool m_calloutMode = false;
    bool m_preparing = false;
};

Q_DECLARE_METATYPE(textTool::TEXT_PROPERTY)
