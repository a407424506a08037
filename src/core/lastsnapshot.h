#pragma once

#include "screenshotinfo.h"

#include <QDialog>

#include <memory>

namespace Ui {
class LastSnapshot;
}

// The last capture with its figures: time, team, user, window title, totals and samples.
class LastSnapshot : public QDialog
{
    Q_OBJECT

public:
    explicit LastSnapshot(QWidget *parent = nullptr);
    ~LastSnapshot() override;

    void SetSnapshot(const SCREENSHOT_INFO &info, const QString &teamName, const QString &userName);
    QString Text() const;

    static QString BuildText(
        const SCREENSHOT_INFO &info, const QString &teamName, const QString &userName);

private slots:
    void on_btnOK_clicked();

private:
    std::unique_ptr<Ui::LastSnapshot> ui;
};
