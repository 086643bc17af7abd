/*
 * Provides the process-wide user settings, backed by a QSettings INI file in the user scope and
 * named after the application. Each typed getter reads its key through value() and falls back to a
 * fixed default when the key is absent or cannot be converted. Setters go through setValue(),
 * which changes the in-memory settings at once. The actual disk write is deferred through
 * SettingsWrittenLater's one-second timer, unless sync() forces it sooner.
 */
#include "UserDefaults.h"

#include "AppIdentity.h"

#include <QEvent>
#include <QTimer>

namespace tq {

namespace {

// Settings that reach the disk a second after a change rather than at the
// event loop's next turn, so that a selection or a panel switch does not
// write a file within its frame; changes made meanwhile go with it. What is
// still pending is written by sync() and when the settings go, at the end of
// the process.
class SettingsWrittenLater : public QSettings
{
public:
    // The application name serves as both the organization and the application, so the file is the
    // name's own folder and file.
    SettingsWrittenLater()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, AppIdentity::name(), AppIdentity::name())
    {
        m_write.setSingleShot(true);
        m_write.setInterval(kWriteDelayMs);
        // Each timeout makes a single write covering every change made since the write was
        // requested.
        QObject::connect(&m_write, &QTimer::timeout, this, [this] { sync(); });
    }

protected:
    bool event(QEvent *event) override
    {
        // QSettings asks itself to write at the next turn after a change, and
        // asks no more until it has written.
        if (event->type() == QEvent::UpdateRequest) {
            // Consuming the event here keeps QSettings from handling it itself, so nothing is
            // written this turn; the write happens only when m_write fires.
            m_write.start();
            return true;
        }
        return QSettings::event(event);
    }

private:
    static constexpr int kWriteDelayMs = 1000;
    QTimer m_write;
};

} // namespace

// A function-local static is built once, on first use, even with threads racing. It is destroyed
// at process exit, which is when any pending change gets written.
UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<SettingsWrittenLater>())
{
}

// An absent key gives an invalid QVariant and so the fallback. A stored empty string is returned
// as empty, not replaced by the fallback.
QString UserDefaults::text(const QString &key, const QString &fallback) const
{
    const QVariant v = m_settings->value(key);
    return v.isValid() ? v.toString() : fallback;
}

// toInt fails both for a missing key and for stored text that is not a number. For example,
// editFontSize stored as "big" yields 14.
int UserDefaults::integer(const QString &key, int fallback) const
{
    bool ok = false;
    const int v = m_settings->value(key).toInt(&ok);
    return ok ? v : fallback;
}

QString UserDefaults::defaultLangLocale() const { return text(kDefaultLangLocale, QStringLiteral("en")); }
void UserDefaults::setDefaultLangLocale(const QString &value) { setValue(kDefaultLangLocale, value); }

int UserDefaults::lastUsedPanel() const { return integer(kLastUsedPanel, 0); }
void UserDefaults::setLastUsedPanel(int value) { setValue(kLastUsedPanel, value); }

// This is the integer() rule with 64-bit range, so build numbers beyond int are kept.
qint64 UserDefaults::lastUsedAppBuild() const
{
    bool ok = false;
    const qint64 v = m_settings->value(kLastUsedAppBuild).toLongLong(&ok);
    return ok ? v : 0;
}
void UserDefaults::setLastUsedAppBuild(qint64 value) { setValue(kLastUsedAppBuild, value); }

QString UserDefaults::appTheme() const { return text(kAppTheme, QStringLiteral("darkAqua")); }
void UserDefaults::setAppTheme(const QString &value) { setValue(kAppTheme, value); }

QString UserDefaults::editFontFamily() const { return text(kEditFontFamily, QStringLiteral("Helvetica")); }
int UserDefaults::editFontSize() const { return integer(kEditFontSize, 14); }

// contains() separates an unset color from one stored as an empty string; the latter comes back as
// an empty QString, not nullopt.
std::optional<QString> UserDefaults::editFontColor() const
{
    if (!contains(kEditFontColor))
        return std::nullopt;
    return m_settings->value(kEditFontColor).toString();
}

std::optional<QString> UserDefaults::editBackColor() const
{
    if (!contains(kEditBackColor))
        return std::nullopt;
    return m_settings->value(kEditBackColor).toString();
}

bool UserDefaults::templateEditorAndPreviewBackgroundWhite() const
{
    return m_settings->value(kTemplateEditorAndPreviewBackgroundWhite, false).toBool();
}
void UserDefaults::setTemplateEditorAndPreviewBackgroundWhite(bool value)
{
    setValue(kTemplateEditorAndPreviewBackgroundWhite, value);
}

QString UserDefaults::previewViewSelectedTab() const { return text(kPreviewViewSelectedTab, QStringLiteral("Markdown")); }
void UserDefaults::setPreviewViewSelectedTab(const QString &value) { setValue(kPreviewViewSelectedTab, value); }

QString UserDefaults::lastTemplateSelection() const { return text(kLastTemplateSelection, QString()); }
void UserDefaults::setLastTemplateSelection(const QString &value) { setValue(kLastTemplateSelection, value); }

QString UserDefaults::lastReleaseSelectionForAppear() const { return text(kLastReleaseSelectionForAppear, QString()); }
void UserDefaults::setLastReleaseSelectionForAppear(const QString &value) { setValue(kLastReleaseSelectionForAppear, value); }

// An absent key converts to an empty QByteArray, which callers treat as nothing stored yet.
QByteArray UserDefaults::typesLocalizations() const { return m_settings->value(kTypesLocalizations).toByteArray(); }
void UserDefaults::setTypesLocalizations(const QByteArray &json) { setValue(kTypesLocalizations, json); }

bool UserDefaults::contains(const QString &key) const { return m_settings->contains(key); }

QVariant UserDefaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

// The new value is readable at once. It reaches the disk only through the deferred write requested
// in event().
void UserDefaults::setValue(const QString &key, const QVariant &value) { m_settings->setValue(key, value); }

void UserDefaults::remove(const QString &key) { m_settings->remove(key); }

// Removes every key, so every accessor then returns its default.
void UserDefaults::clear() { m_settings->clear(); }

// Writes immediately, without waiting for m_write to fire.
void UserDefaults::sync() { m_settings->sync(); }

QString UserDefaults::fileName() const { return m_settings->fileName(); }

} // namespace tq
