#include "SymbolIcon.h"

#include "ColorRegistry.h"
#include "shell/AppResources.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace tq::SymbolIcon {

namespace {

// Symbols are drawn again and again in the same few colours and sizes (every
// row of a list has the same buttons): the recoloured files and the drawn
// pixmaps are kept, on the GUI thread, until the application object goes.
struct Caches {
    QHash<QString, QByteArray> svg;
    QHash<QString, QPixmap> pixmaps;
};

Caches &caches()
{
    static Caches *shared = [] {
        auto *made = new Caches;
        // Pixmaps must not outlive the application object.
        qAddPostRoutine([] {
            caches().svg.clear();
            caches().pixmaps.clear();
        });
        return made;
    }();
    return *shared;
}

// Beyond this many entries a cache starts again (colours chosen by the user
// could otherwise add up without end).
constexpr qsizetype kCacheLimit = 1024;

template<typename Value>
void remember(QHash<QString, Value> &cache, const QString &key, const Value &value)
{
    if (cache.size() >= kCacheLimit)
        cache.clear();
    cache.insert(key, value);
}

QByteArray svgData(const QString &name, const QColor &color)
{
    const QString key = name + QLatin1Char('|') + QString::number(color.rgba(), 16);
    Caches &cache = caches();
    if (const auto found = cache.svg.constFind(key); found != cache.svg.cend())
        return *found;
    ensureAppResources();
    QFile file(QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    data.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    remember(cache.svg, key, data);
    return data;
}

QPixmap drawSvg(const QByteArray &svg, const QSize &size)
{
    QPixmap result(size);
    result.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        QPainter painter(&result);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter);
    }
    return result;
}

// Renders an SVG symbol crisply at every size an icon is asked for; the
// subclass says which bytes to draw for a mode.
class SvgIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(svgFor(mode));
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(painter, rect);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // Keyed by the bytes drawn: icons of the same symbol and colour share
        // their pixmaps.
        const QByteArray svg = svgFor(mode);
        const QString key = QStringLiteral("%1|%2|%3x%4")
                                .arg(qHash(svg), 0, 16)
                                .arg(svg.size())
                                .arg(size.width())
                                .arg(size.height());
        Caches &cache = caches();
        if (const auto found = cache.pixmaps.constFind(key); found != cache.pixmaps.cend())
            return *found;
        const QPixmap result = drawSvg(svg, size);
        remember(cache.pixmaps, key, result);
        return result;
    }

protected:
    virtual QByteArray svgFor(QIcon::Mode mode) = 0;
};

// A symbol in one fixed colour.
class SymbolEngine : public SvgIconEngine
{
public:
    SymbolEngine(QByteArray normal, QByteArray disabled)
        : m_normal(std::move(normal)), m_disabled(std::move(disabled))
    {
    }

    QIconEngine *clone() const override { return new SymbolEngine(m_normal, m_disabled); }

protected:
    QByteArray svgFor(QIcon::Mode mode) override { return mode == QIcon::Disabled ? m_disabled : m_normal; }

private:
    QByteArray m_normal;
    QByteArray m_disabled;
};

// Draws the symbol in the colour its source gives at the moment of drawing.
class ThemedSymbolEngine : public SvgIconEngine
{
public:
    ThemedSymbolEngine(QString name, QString colorName, QPalette::ColorRole role)
        : m_name(std::move(name)), m_colorName(std::move(colorName)), m_role(role)
    {
    }

    QIconEngine *clone() const override { return new ThemedSymbolEngine(m_name, m_colorName, m_role); }
    QString key() const override { return QStringLiteral("tq-themed-symbol"); }

protected:
    QByteArray svgFor(QIcon::Mode mode) override
    {
        const QColor color = m_colorName.isEmpty() ? QGuiApplication::palette().color(m_role)
                                                   : ColorRegistry::color(m_colorName);
        if (color != m_color || m_normal.isEmpty()) {
            m_color = color;
            m_normal = svgData(m_name, color);
            m_disabled = m_normal;
            m_disabled.replace("<svg ", "<svg opacity=\"0.35\" ");
        }
        return mode == QIcon::Disabled ? m_disabled : m_normal;
    }

private:
    QString m_name;
    QString m_colorName;
    QPalette::ColorRole m_role;
    QColor m_color;
    QByteArray m_normal;
    QByteArray m_disabled;
};

} // namespace

QIcon themed(const QString &name, const QString &colorName)
{
    if (!exists(name))
        return {};
    return QIcon(new ThemedSymbolEngine(name, colorName, QPalette::ButtonText));
}

QIcon themed(const QString &name, QPalette::ColorRole role)
{
    if (!exists(name))
        return {};
    return QIcon(new ThemedSymbolEngine(name, QString(), role));
}

bool exists(const QString &name)
{
    ensureAppResources();
    return QFile::exists(QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"));
}

QIcon icon(const QString &name, const QColor &color)
{
    QByteArray normal = svgData(name, color);
    if (normal.isEmpty())
        return {};
    QByteArray disabled = normal;
    disabled.replace("<svg ", "<svg opacity=\"0.35\" ");
    return QIcon(new SymbolEngine(normal, disabled));
}

void setIcon(QAbstractButton *button, const QString &name, const QColor &color)
{
    static const char *kShown = "tqSymbolShown";
    const QString key = name + QLatin1Char('|') + QString::number(color.rgba(), 16);
    if (button->property(kShown).toString() == key)
        return;
    button->setProperty(kShown, key);
    button->setIcon(icon(name, color));
}

QPixmap pixmap(const QString &name, const QColor &color, const QSize &size, qreal devicePixelRatio)
{
    const QString key = QStringLiteral("%1|%2|%3x%4@%5")
                            .arg(name)
                            .arg(color.rgba(), 0, 16)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    Caches &cache = caches();
    if (const auto found = cache.pixmaps.constFind(key); found != cache.pixmaps.cend())
        return *found;
    QPixmap result = drawSvg(svgData(name, color), size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    remember(cache.pixmaps, key, result);
    return result;
}

} // namespace tq::SymbolIcon
