#include "ImageAssets.h"

#include "shell/AppResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace tq::ImageAssets {

namespace {

// Drawn images by name, size, ratio and tint, kept on the GUI thread until
// the application object goes (views draw the same few again and again).
QHash<QString, QPixmap> &drawn()
{
    static QHash<QString, QPixmap> *shared = [] {
        auto *made = new QHash<QString, QPixmap>;
        qAddPostRoutine([] { drawn().clear(); });
        return made;
    }();
    return *shared;
}

QPixmap draw(const QString &name, const QSize &size, qreal devicePixelRatio, const QColor &tint);

} // namespace

QString path(const QString &name)
{
    ensureAppResources();
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}

bool exists(const QString &name)
{
    return QFile::exists(path(name));
}

QSize naturalSize(const QString &name)
{
    QSvgRenderer renderer(path(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QPixmap pixmap(const QString &name, const QSize &size, qreal devicePixelRatio, const QColor &tint)
{
    const QString key = QStringLiteral("%1|%2x%3@%4|%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(tint.isValid() ? QString::number(tint.rgba(), 16) : QString());
    QHash<QString, QPixmap> &cache = drawn();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const QPixmap result = draw(name, size, devicePixelRatio, tint);
    // Tints chosen by the user could otherwise add up without end.
    if (cache.size() >= 256)
        cache.clear();
    cache.insert(key, result);
    return result;
}

namespace {

QPixmap draw(const QString &name, const QSize &size, qreal devicePixelRatio, const QColor &tint)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    data.replace("currentColor", (tint.isValid() ? tint : QColor(Qt::black)).name().toLatin1());
    QSvgRenderer renderer(data);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QSize fitted = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    QPixmap result(fitted * devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace

} // namespace tq::ImageAssets
