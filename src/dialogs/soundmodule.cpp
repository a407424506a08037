#include "soundmodule.h"

#include "soundplayerfactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSoundLoad, "kw.dialogs.sound")

QString SoundModule::DefaultPath()
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString build = QDir(QStringLiteral(KW_BUILD_DIR)).canonicalPath();
    if (!build.isEmpty() && (program == build || program.startsWith(build + QLatin1Char('/'))))
        return QStringLiteral(KW_SOUND_MODULE_BUILT);
    return QDir::cleanPath(program + QStringLiteral("/" KW_SOUND_MODULE_INSTALLED));
}

SoundModule::SoundModule(const QString &path)
    : m_path(path.isEmpty() ? DefaultPath() : path)
    , m_loader(m_path)
{ }

std::unique_ptr<SoundPlayer> SoundModule::CreatePlayer()
{
    if (m_failed)
        return nullptr;
    auto *factory = qobject_cast<SoundPlayerFactory *>(m_loader.instance());
    if (!factory) {
        m_failed = true;
        qCWarning(lcSoundLoad).noquote() << "cannot load the sound module" << m_path
                                         << "(" + m_loader.errorString() + "); popup sound off";
        return nullptr;
    }
    return factory->CreatePlayer();
}
