#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace tq {

// The application-wide user defaults, kept with QSettings in an INI file in
// the user's configuration folder (~/.config/Tallyquill/Tallyquill.ini).
// Every key of the application has a typed accessor with its default.
// Tests point QSettings' INI user scope at a private folder before first use.
class UserDefaults
{
public:
    static UserDefaults &standard();

    // Keys, exactly as stored.
    static inline const QString kDefaultLangLocale = QStringLiteral("defaultLangLocale");
    static inline const QString kLastUsedPanel = QStringLiteral("lastUsedPanel");
    static inline const QString kLastUsedAppBuild = QStringLiteral("lastUsedAppBuild");
    static inline const QString kAppTheme = QStringLiteral("appTheme");
    static inline const QString kEditFontFamily = QStringLiteral("editFontFamily");
    static inline const QString kEditFontSize = QStringLiteral("editFontSize");
    static inline const QString kEditFontColor = QStringLiteral("editFontColor");
    static inline const QString kEditBackColor = QStringLiteral("editBackColor");
    static inline const QString kTemplateEditorAndPreviewBackgroundWhite = QStringLiteral("templateEditorAndPreviewBackgroundWhite");
    static inline const QString kPreviewViewSelectedTab = QStringLiteral("previewViewSelectedTab");
    static inline const QString kLastTemplateSelection = QStringLiteral("lastTemplateSelection");
    static inline const QString kLastReleaseSelectionForAppear = QStringLiteral("lastReleaseSelectionForAppear");
    static inline const QString kTypesLocalizations = QStringLiteral("typesLocalizations");

    QString defaultLangLocale() const;           // "en"
    void setDefaultLangLocale(const QString &value);
    int lastUsedPanel() const;                   // 0
    void setLastUsedPanel(int value);
    qint64 lastUsedAppBuild() const;             // 0
    void setLastUsedAppBuild(qint64 value);
    QString appTheme() const;                    // "darkAqua"
    void setAppTheme(const QString &value);
    QString editFontFamily() const;              // "Helvetica"
    int editFontSize() const;                    // 14
    std::optional<QString> editFontColor() const;  // unset: none
    std::optional<QString> editBackColor() const;  // unset: none
    bool templateEditorAndPreviewBackgroundWhite() const; // false
    void setTemplateEditorAndPreviewBackgroundWhite(bool value);
    QString previewViewSelectedTab() const;      // "Markdown"
    void setPreviewViewSelectedTab(const QString &value);
    QString lastTemplateSelection() const;       // ""
    void setLastTemplateSelection(const QString &value);
    QString lastReleaseSelectionForAppear() const; // ""
    void setLastReleaseSelectionForAppear(const QString &value);
    QByteArray typesLocalizations() const;       // empty: not stored yet
    void setTypesLocalizations(const QByteArray &json);

    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void clear();
    // A change reaches the file a second later, with those made meanwhile,
    // or at once with sync(); what is pending when the process ends is
    // written then.
    void sync();

    // Where the settings live on disk.
    QString fileName() const;

    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

private:
    UserDefaults();
    QString text(const QString &key, const QString &fallback) const;
    int integer(const QString &key, int fallback) const;

    std::unique_ptr<QSettings> m_settings;
};

} // namespace tq
