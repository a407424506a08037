#include "texttool.h"

#include "ui_texttool.h"

#include <QApplication>

namespace {

const char *const FontSizes[] = { "6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20",
    "22", "24", "26", "28", "36", "72" };

} // namespace

textTool::textTool(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::textTool)
{
    qRegisterMetaType<textTool::TEXT_PROPERTY>("textTool::TEXT_PROPERTY");
    m_ui->setupUi(this);
    setFixedSize(505, 232);
    Reset();
}

textTool::~textTool() = default;

void textTool::Reset()
{
    m_preparing = true;
    m_ui->txtUserText->clear();
    m_textProperty = TEXT_PROPERTY();
    m_textProperty.font = QApplication::font();
    m_ui->cmbFontName->setCurrentFont(m_textProperty.font);
    // The size box shows the font's size, so what the dialog shows is what the text gets.
    m_ui->cmbFontSize->clear();
    for (const char *size : FontSizes)
        m_ui->cmbFontSize->addItem(QLatin1String(size));
    const int current
        = m_ui->cmbFontSize->findText(QString::number(m_textProperty.font.pointSize()));
    m_ui->cmbFontSize->setCurrentIndex(current >= 0 ? current : m_ui->cmbFontSize->findText("12"));
    m_preparing = false;
    ApplyStyles();
    m_textProperty.font.setPointSize(m_ui->cmbFontSize->currentText().toInt());
    ApplyFont();
    m_calloutMode = false;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_ui->txtUserText->setFocus();
}

void textTool::ApplyStyles()
{
    m_textProperty.font.setWeight(m_ui->chkBold->isChecked() ? 75 : 50);
    m_textProperty.font.setItalic(m_ui->chkItalic->isChecked());
    m_textProperty.font.setUnderline(m_ui->chkUnderLine->isChecked());
    m_textProperty.font.setStrikeOut(m_ui->chkStrike->isChecked());
}

void textTool::SetTextColor(const QColor &color)
{
    m_textProperty.color = color;
    UpdatePreview();
}

void textTool::SetCalloutMode()
{
    m_calloutMode = true;
}

void textTool::UpdatePreview()
{
    const QColor text = m_textProperty.color.isValid() ? m_textProperty.color : QColor(Qt::black);
    QPalette palette = m_ui->lblTestText->palette();
    palette.setColor(QPalette::WindowText, text);
    m_ui->lblTestText->setPalette(palette);
    if (m_ui->chkContrast->isChecked()) {
        m_contrastColor = QColor(255 - text.red(), 255 - text.green(), 255 - text.blue());
        m_ui->lblTestText->setStyleSheet(QString::asprintf(
            "background-color: rgb(%d, %d, %d);\r\nborder-color: rgb(%d, %d, %d);",
            m_contrastColor.red(), m_contrastColor.green(), m_contrastColor.blue(), text.red(),
            text.green(), text.blue()));
    } else {
        m_ui->lblTestText->setStyleSheet(QString::asprintf(
            "border-color: rgb(%d, %d, %d);", text.red(), text.green(), text.blue()));
    }
}

void textTool::ApplyFont()
{
    m_ui->lblTestText->setFont(m_textProperty.font);
}

void textTool::on_chkContrast_clicked()
{
    UpdatePreview();
}

void textTool::on_btnOK_clicked()
{
    UpdatePreview();
    m_textProperty.text = m_ui->txtUserText->toPlainText();
    m_textProperty.contrast = m_ui->chkContrast->isChecked();
    m_textProperty.background = m_textProperty.contrast ? m_contrastColor : QColor();
    emit TextEditCompleted(m_textProperty, m_calloutMode);
    close();
}

void textTool::on_cmbFontName_currentIndexChanged(const QString &name)
{
    if (m_preparing)
        return;
    m_textProperty.font.setFamily(name);
    ApplyFont();
}

void textTool::on_cmbFontSize_currentIndexChanged(const QString &size)
{
    if (m_preparing)
        return;
    const int points = size.toInt();
    if (points != 0)
        m_textProperty.font.setPointSize(points);
    ApplyFont();
}

void textTool::on_cmbFontSize_editTextChanged(const QString &size)
{
    if (m_preparing)
        return;
    bool ok = false;
    const int points = size.toInt(&ok);
    m_textProperty.font.setPointSize(ok && points > 0 ? points : QApplication::font().pointSize());
    ApplyFont();
}

void textTool::on_chkStrike_clicked()
{
    m_textProperty.font.setStrikeOut(m_ui->chkStrike->isChecked());
    ApplyFont();
}

void textTool::on_chkUnderLine_clicked()
{
    m_textProperty.font.setUnderline(m_ui->chkUnderLine->isChecked());
    ApplyFont();
}

void textTool::on_chkItalic_clicked()
{
    m_textProperty.font.setItalic(m_ui->chkItalic->isChecked());
    ApplyFont();
}

void textTool::on_chkBold_clicked()
{
    m_textProperty.font.setWeight(m_ui->chkBold->isChecked() ? 75 : 50);
    ApplyFont();
}

void textTool::on_btnCancel_clicked()
{
    close();
}
