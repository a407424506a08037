#pragma once

#include <QPluginLoader>
#include <QString>

#include <memory>

class SoundPlayer;

// Loads the sound module (and with it the audio libraries) when the first player is asked for.
class SoundModule
{
public:
    // The module installed beside the program; a program of the build tree takes the built one.
    static QString DefaultPath();

    // An empty path is DefaultPath().
    explicit SoundModule(const QString &path = QString());

    // A new player; null (one warning for the module's life) when the module cannot be loaded.
    std::unique_ptr<SoundPlayer> CreatePlayer();

private:
    QString m_path;
    QPluginLoader m_loader;
    bool m_failed = false;
};
