#include "reminddialog.h"
#include "ui_reminddialog.h"

RemindDialog::RemindDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::RemindDialog>())
{
    m_ui->setupUi(this);
    setModal(true);
    setWindowFlags(
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    adjustSize();
}

RemindDialog::~RemindDialog() = default;

void RemindDialog::SetText(const QString &text)
{
    m_ui->txtMemo->setPlainText(text);
}

QString RemindDialog::Text() const
{
    return m_ui->txtMemo->toPlainText();
}

void RemindDialog::on_btChangeMemo_clicked()
{
    emit CallMemoDialog();
}

void RemindDialog::on_btnCancel_clicked()
{
    close();
}
