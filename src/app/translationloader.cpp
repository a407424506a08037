/*
 * Loads Qt's translation from the system's translations folder and the program's own from the
 * compiled-in resources. Each goes into a translator owned by the application object.
 */
#include "translationloader.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTranslation, "kw.app.translation", QtInfoMsg)

static void InitTranslationResources()
{
    Q_INIT_RESOURCE(kw_translations);
}

// Installs `name` for `locale` from `folder`; the translator lives as long as the application.
static bool InstallOne(const QLocale &locale, const QString &name, const QString &folder)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object no translator could be installed or owned, so nothing is
    // loaded.
    if (!app)
        return false;
    auto *translator = new QTranslator(app);
    if (!translator->load(locale, name, QStringLiteral("_"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    qCDebug(lcTranslation) << "installed" << name << "for" << locale.name();
    return true;
}

bool TranslationLoader::Install(const QLocale &locale)
{
    InitTranslationResources();
    // Qt's result is ignored: only the program's own translation decides the return value.
    InstallOne(
        locale, QStringLiteral("qtbase"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    return InstallOne(locale, QStringLiteral("kestrelworkshop"), QStringLiteral(":/i18n"));
}
