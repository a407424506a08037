#pragma once

#include <QLocale>

// Installs the program's translation for a locale (compiled into the program) and Qt's own
// translation of its standard texts (when the system has one) on the running application.
class TranslationLoader
{
public:
    // True when the program's own translation for `locale` was found and installed.
    static bool Install(const QLocale &locale);
};
