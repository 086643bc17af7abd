#pragma once

#include "ModelTypes.h"
#include "Revision.h"

#include <QJsonObject>
#include <QString>

namespace tq {

// The version number of a release. Its fields are plain: changing one sends
// no signal (the editor sends the release's signal). Identity is the object.
class Version
{
public:
    // 0.0.0, not a beta, beta number 1, empty alias.
    Version() = default;
    Version(qint64 major, qint64 minor, qint64 patch, bool betaVersion, qint64 beta, const QString &alias);

    static VersionPtr create() { return std::make_shared<Version>(); }
    static VersionPtr create(qint64 major, qint64 minor, qint64 patch, bool betaVersion = false,
                             qint64 beta = 1, const QString &alias = QString())
    {
        return std::make_shared<Version>(major, minor, patch, betaVersion, beta, alias);
    }

    qint64 major() const { return m_major; }
    void setMajor(qint64 value)
    {
        m_major = value;
        m_revision.touch();
    }
    qint64 minor() const { return m_minor; }
    void setMinor(qint64 value)
    {
        m_minor = value;
        m_revision.touch();
    }
    qint64 patch() const { return m_patch; }
    void setPatch(qint64 value)
    {
        m_patch = value;
        m_revision.touch();
    }
    bool betaVersion() const { return m_betaVersion; }
    void setBetaVersion(bool value)
    {
        m_betaVersion = value;
        m_revision.touch();
    }
    // Kept, and compared, also while betaVersion is false.
    qint64 beta() const { return m_beta; }
    void setBeta(qint64 value)
    {
        m_beta = value;
        m_revision.touch();
    }
    QString alias() const { return m_alias; }
    void setAlias(const QString &value)
    {
        m_alias = value;
        m_revision.touch();
    }

    // Order: major, minor, patch; then a beta before the final version of the
    // same numbers; otherwise by beta number. The alias plays no part.
    bool operator<(const Version &other) const;
    bool operator>(const Version &other) const { return other < *this; }
    bool operator<=(const Version &other) const { return !(other < *this); }
    bool operator>=(const Version &other) const { return !(*this < other); }
    // Field equality: major, minor, patch and beta; neither the beta flag nor
    // the alias. Not the same as "neither less nor greater".
    bool operator==(const Version &other) const;
    bool operator!=(const Version &other) const { return !(*this == other); }

    // "major.minor", ".patch" when the patch number is 1 or more, " beta N"
    // when a beta with a beta number of 1 or more (a final version chosen
    // after a beta keeps the number 0, which is not shown).
    QString text() const;

    // Changes with every edit of a field (see Revision).
    quint64 revision() const { return m_revision.value(); }

    // JSON form: "major", "minor", "patch", "betaVersion", "beta", "alias".
    QJsonObject toJson() const;

private:
    qint64 m_major = 0;
    qint64 m_minor = 0;
    qint64 m_patch = 0;
    bool m_betaVersion = false;
    qint64 m_beta = 1;
    QString m_alias;
    Revision m_revision;
};

} // namespace tq
