#pragma once

#include <QObject>

#include <memory>

// System-wide hot keys: a combination registered here is reported by Activated whichever
// application has the focus. Keys and modifiers are native values made by NativeKey and
// NativeModifiers, so callers never see the platform's own codes.
class GlobalHotKeys : public QObject
{
    Q_OBJECT

public:
    enum class Grab {
        Registered,
        InUse, // another program holds the combination
        Unsupported, // no such key on this keyboard, or no desktop that grabs keys
    };

    // Platform-neutral modifier bits of a native combination.
    enum NativeModifier : quint32 {
        ModShift = 0x1,
        ModControl = 0x2,
        ModAlt = 0x4,
        ModMeta = 0x8,
    };

    ~GlobalHotKeys() override = default;

    // The native key of a toolkit key (Qt::Key); 0 for a key that cannot be a hot key.
    virtual quint32 NativeKey(int key) const = 0;
    static quint32 NativeModifiers(Qt::KeyboardModifiers modifiers);

    virtual Grab Register(quint32 nativeKey, quint32 nativeModifiers) = 0;
    virtual void Unregister(quint32 nativeKey, quint32 nativeModifiers) = 0;
    // The desktop lets this program grab keys at all; false where the desktop's own shortcut
    // settings must start it instead.
    virtual bool GrabsKeys() const { return true; }

    // The process-wide service, made on first use on the GUI thread.
    static GlobalHotKeys *Instance();
    // Replaces the process-wide service (tests install a fake before first use).
    static void SetInstance(std::unique_ptr<GlobalHotKeys> service);

signals:
    void Activated(quint32 nativeKey, quint32 nativeModifiers);
    // GrabsKeys changed.
    void GrabsKeysChanged();

protected:
    // The implementation of the platform the program runs on.
    static std::unique_ptr<GlobalHotKeys> Create();
};
