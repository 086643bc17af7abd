/*
 * Stands in for the freedesktop notification service on a D-Bus connection. Its slots are exported
 * as the service's methods. Each Notify call is recorded with its image hint decoded into a
 * QImage, the notified signal is emitted, and an id is returned the way a server would hand one
 * out.
 */
#include "FakeNotificationService.h"

#include <QDBusArgument>

namespace tq::test {

namespace {

// Reads the image-data hint in field order: width, height, row stride, has-alpha, bits per sample,
// channels and pixel bytes. Only 8-bit, four-channel data with alpha and with at least stride ×
// height bytes is accepted; a 128×128 image with a 512-byte stride needs 65536 bytes. Anything
// else gives a null image.
QImage decodeImageData(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    int width = 0, height = 0, rowStride = 0, bitsPerSample = 0, channels = 0;
    bool hasAlpha = false;
    QByteArray data;
    argument.beginStructure();
    argument >> width >> height >> rowStride >> hasAlpha >> bitsPerSample >> channels >> data;
    argument.endStructure();
    if (width <= 0 || height <= 0 || bitsPerSample != 8 || channels != 4 || !hasAlpha
        || data.size() < qsizetype(rowStride) * height)
        return {};
    // This QImage only points at the bytes of `data`. copy() makes an image that owns its pixels
    // before `data` goes out of scope.
    QImage image(reinterpret_cast<const uchar *>(data.constData()), width, height, rowStride,
                 QImage::Format_RGBA8888);
    return image.copy();
}

} // namespace

// The object is exported before the name is claimed, so the methods are already callable once a
// client can find the name. The result is false if either step fails.
bool FakeNotificationService::registerOn(QDBusConnection bus)
{
    return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots)
           && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint FakeNotificationService::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                     const QString &summary, const QString &body, const QStringList &actions,
                                     const QVariantMap &hints, int expireTimeout)
{
    ReceivedNotification n{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, {}};
    n.image = decodeImageData(hints.value(QStringLiteral("image-data")));
    received.append(n);
    emit notified();
    // A nonzero replacesId is echoed back. Otherwise ids count up from 1, so the first new
    // notification gets 1.
    return replacesId != 0 ? replacesId : m_nextId++;
}

// The out-parameters become the extra values of the D-Bus reply.
QString FakeNotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Tallyquill tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

QStringList FakeNotificationService::GetCapabilities()
{
    return {QStringLiteral("body"), QStringLiteral("body-images")};
}

} // namespace tq::test
