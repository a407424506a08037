#include "wloutputgrab.h"

#include "wlr-screencopy-client-protocol.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Frame
{
    quint32 format = 0;
    QSize size;
    quint32 stride = 0;
    bool hasShm = false;
    bool buffersDone = false;
    quint32 flags = 0;
    bool ready = false;
    bool failed = false;
};

const zwlr_screencopy_frame_v1_listener FrameListener = {
    [](void *data, zwlr_screencopy_frame_v1 *, uint32_t format, uint32_t width, uint32_t height,
        uint32_t stride) {
        auto *frame = static_cast<Frame *>(data);
        frame->format = format;
        frame->size = QSize(int(width), int(height));
        frame->stride = stride;
        frame->hasShm = true;
    },
    [](void *data, zwlr_screencopy_frame_v1 *, uint32_t flags) {
        static_cast<Frame *>(data)->flags = flags;
    },
    [](void *data, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t) {
        static_cast<Frame *>(data)->ready = true;
    },
    [](void *data, zwlr_screencopy_frame_v1 *) { static_cast<Frame *>(data)->failed = true; },
    [](void *, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void *, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t) {},
    [](void *data, zwlr_screencopy_frame_v1 *) { static_cast<Frame *>(data)->buffersDone = true; },
};

// A shared memory buffer the compositor copies into.
class ShmBuffer
{
public:
    ShmBuffer(wl_shm *shm, const Frame &frame)
    {
        m_size = size_t(frame.stride) * size_t(frame.size.height());
        const int fd = memfd_create("kw-screencopy", MFD_CLOEXEC);
        if (fd < 0)
            return;
        if (ftruncate(fd, off_t(m_size)) == 0) {
            void *data = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (data != MAP_FAILED) {
                m_data = static_cast<uchar *>(data);
                wl_shm_pool *pool = wl_shm_create_pool(shm, fd, int32_t(m_size));
                m_buffer = wl_shm_pool_create_buffer(pool, 0, frame.size.width(),
                    frame.size.height(), int32_t(frame.stride), frame.format);
                wl_shm_pool_destroy(pool);
            }
        }
        close(fd);
    }
    ~ShmBuffer()
    {
        if (m_buffer)
            wl_buffer_destroy(m_buffer);
        if (m_data)
            munmap(m_data, m_size);
    }
    ShmBuffer(const ShmBuffer &) = delete;
    ShmBuffer &operator=(const ShmBuffer &) = delete;

    wl_buffer *buffer() const { return m_buffer; }
    const uchar *data() const { return m_data; }

private:
    size_t m_size = 0;
    uchar *m_data = nullptr;
    wl_buffer *m_buffer = nullptr;
};

// An opaque picture of its own, no longer pointing into `view`'s memory.
QImage Opaque(const QImage &view)
{
    if (view.format() == QImage::Format_RGB32)
        return view.copy();
    return view.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage::Format WlOutputGrab::ImageFormat(quint32 shmFormat)
{
    // Shared memory formats name the channels of a little-endian 32-bit word.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return QImage::Format_Invalid;
    switch (shmFormat) {
    case WL_SHM_FORMAT_XRGB8888:
        return QImage::Format_RGB32;
    case WL_SHM_FORMAT_ARGB8888:
        return QImage::Format_ARGB32;
    case WL_SHM_FORMAT_XBGR8888:
        return QImage::Format_RGBX8888;
    case WL_SHM_FORMAT_ABGR8888:
        return QImage::Format_RGBA8888;
    default:
        return QImage::Format_Invalid;
    }
}

QImage WlOutputGrab::Grab(
    WlConnection &connection, const WlConnection::Output &output, QString *error)
{
    if (!connection.Screencopy() || !connection.Shm()) {
        *error = QStringLiteral("the compositor offers no screencopy");
        return QImage();
    }
    Frame frame;
    zwlr_screencopy_frame_v1 *handle
        = zwlr_screencopy_manager_v1_capture_output(connection.Screencopy(), 0, output.output);
    zwlr_screencopy_frame_v1_add_listener(handle, &FrameListener, &frame);
    // Before version 3 there is no end of the buffer offers: the one shared memory offer is it.
    const bool announced = connection.DispatchUntil([&] {
        return frame.failed || frame.buffersDone
            || (connection.ScreencopyVersion() < 3 && frame.hasShm);
    });
    QImage image;
    if (!announced) {
        *error = QStringLiteral("no answer from the compositor");
    } else if (frame.failed || !frame.hasShm || frame.size.isEmpty()) {
        *error = QStringLiteral("the compositor refused to copy the output");
    } else if (ImageFormat(frame.format) == QImage::Format_Invalid) {
        *error = QStringLiteral("unknown pixel format 0x%1").arg(frame.format, 0, 16);
    } else {
        ShmBuffer buffer(connection.Shm(), frame);
        if (!buffer.buffer()) {
            *error = QStringLiteral("no shared memory for the picture");
        } else {
            zwlr_screencopy_frame_v1_copy(handle, buffer.buffer());
            if (!connection.DispatchUntil([&] { return frame.ready || frame.failed; }))
                *error = QStringLiteral("no answer from the compositor");
            else if (frame.failed)
                *error = QStringLiteral("the compositor failed to copy the output");
            else
                image = Opaque(QImage(buffer.data(), frame.size.width(), frame.size.height(),
                    int(frame.stride), ImageFormat(frame.format)));
        }
    }
    zwlr_screencopy_frame_v1_destroy(handle);
    if (!image.isNull() && (frame.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT))
        image = image.mirrored(false, true);
    return image;
}
