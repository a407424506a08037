#pragma once

#include <QString>

class ActionLog;
class popupWindow;

// A screen snap's short address: put on the clipboard and shown in the popup.
class ShortUrlNotice
{
public:
    static void Show(const QString &url, popupWindow &popup, ActionLog &log);
};
