/*
 * Fixed names and numbers of the application; the build number, version text and support address
 * come from macros the build defines, and both content types are the identifier plus a suffix.
 */
#include "AppIdentity.h"

namespace tq::AppIdentity {

QString name() { return QStringLiteral("Tallyquill"); }

QString identifier() { return QStringLiteral("org.tallyquill.Tallyquill"); }

int buildNumber() { return TQ_BUILD_NUMBER; }

QString versionText() { return QStringLiteral(TQ_VERSION_TEXT); }

QString documentContentType() { return identifier() + QStringLiteral(".document-archiv"); }

QString markdownContentType() { return identifier() + QStringLiteral(".markdown"); }

QString documentExtension() { return QStringLiteral("tallyquill"); }

QString supportUrl() { return QStringLiteral(TQ_SUPPORT_URL); }

} // namespace tq::AppIdentity
