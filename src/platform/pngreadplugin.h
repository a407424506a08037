#pragma once

#include <QImageIOPlugin>

// Reads PNG without the installed image-format plugins. Qt reads a picture named by its file
// (QPixmap, QIcon, style sheets) with the plugin whose key is the file's suffix; when no plugin
// has the key, as for PNG, which Qt reads itself, it asks every installed plugin first and so
// maps them all. This plugin, key "png", is built into every program that links kw_platform;
// its handler decodes with the toolkit's built-in PNG reader.
class PngReadPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "pngreadplugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override;

    // While one exists, the plugin declines on this thread: a reader with the format "png"
    // named and detection off gets the toolkit's own reader.
    class ToolkitReading
    {
    public:
        ToolkitReading();
        ~ToolkitReading();
        ToolkitReading(const ToolkitReading &) = delete;
        ToolkitReading &operator=(const ToolkitReading &) = delete;

        static bool Active();
    };
};
