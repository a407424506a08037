#include "pngreadplugin.h"

#include <QColor>
#include <QImageIOHandler>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QtPlugin>

#include <memory>

namespace {

thread_local int t_toolkitReading = 0;

bool StartsAsPng(QIODevice *device)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return device && device->isReadable() && device->peek(signature.size()) == signature;
}

// The toolkit's PNG reader still keeps a gamma, though the reader's calls for it are deprecated.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
float GammaOf(const QImageReader &reader)
{
    return reader.gamma();
}

void SetGammaOf(QImageReader &reader, float gamma)
{
    reader.setGamma(gamma);
}
QT_WARNING_POP

// Hands every call to a reader of the same device that gets the toolkit's own PNG handler, so
// that what is read, and which options are kept, is what the toolkit gives.
class PngReadHandler final : public QImageIOHandler
{
public:
    // Also asked while the toolkit holds its plugin lock, which a reader made then would wait
    // for: before the first read the signature decides, as in the toolkit's handler.
    bool canRead() const override
    {
        if (m_inner) {
            PngReadPlugin::ToolkitReading toolkit;
            if (!m_inner->canRead())
                return false;
        } else if (!StartsAsPng(device())) {
            return false;
        }
        setFormat("png");
        return true;
    }

    bool read(QImage *image) override
    {
        PngReadPlugin::ToolkitReading toolkit;
        return Inner().read(image);
    }

    bool supportsOption(ImageOption option) const override
    {
        PngReadPlugin::ToolkitReading toolkit;
        return Inner().supportsOption(option);
    }

    QVariant option(ImageOption option) const override
    {
        PngReadPlugin::ToolkitReading toolkit;
        QImageReader &inner = Inner();
        switch (option) {
        case Size:
            return inner.size();
        case ImageFormat:
            return int(inner.imageFormat());
        case ScaledSize:
            return inner.scaledSize();
        case ClipRect:
            return inner.clipRect();
        case ScaledClipRect:
            return inner.scaledClipRect();
        case Quality:
            return inner.quality();
        case Gamma:
            return GammaOf(inner);
        case BackgroundColor:
            return inner.backgroundColor();
        case Description: {
            QStringList pairs;
            for (const QString &key : inner.textKeys())
                pairs.append(key + QStringLiteral(": ") + inner.text(key));
            return pairs.join(QStringLiteral("\n\n"));
        }
        default:
            return {};
        }
    }

    void setOption(ImageOption option, const QVariant &value) override
    {
        PngReadPlugin::ToolkitReading toolkit;
        QImageReader &inner = Inner();
        switch (option) {
        case ScaledSize:
            inner.setScaledSize(value.toSize());
            break;
        case ClipRect:
            inner.setClipRect(value.toRect());
            break;
        case ScaledClipRect:
            inner.setScaledClipRect(value.toRect());
            break;
        case Quality:
            inner.setQuality(value.toInt());
            break;
        case Gamma:
            SetGammaOf(inner, value.toFloat());
            break;
        case BackgroundColor:
            inner.setBackgroundColor(value.value<QColor>());
            break;
        default:
            break;
        }
    }

private:
    // Made on the first call after the toolkit made this handler, never while it holds its
    // plugin lock; call with ToolkitReading in scope.
    QImageReader &Inner() const
    {
        if (!m_inner || m_inner->device() != device()) {
            m_inner = std::make_unique<QImageReader>(device(), QByteArray("png"));
            m_inner->setAutoDetectImageFormat(false);
        }
        return *m_inner;
    }

    mutable std::unique_ptr<QImageReader> m_inner;
};

} // namespace

QImageIOPlugin::Capabilities PngReadPlugin::capabilities(
    QIODevice *device, const QByteArray &format) const
{
    if (ToolkitReading::Active())
        return {};
    if (format == "png" || (format.isEmpty() && StartsAsPng(device)))
        return CanRead;
    return {};
}

QImageIOHandler *PngReadPlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new PngReadHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("png") : format);
    return handler;
}

PngReadPlugin::ToolkitReading::ToolkitReading()
{
    ++t_toolkitReading;
}

PngReadPlugin::ToolkitReading::~ToolkitReading()
{
    --t_toolkitReading;
}

bool PngReadPlugin::ToolkitReading::Active()
{
    return t_toolkitReading > 0;
}

Q_IMPORT_PLUGIN(PngReadPlugin)
