/*
 * A translator that turns the "(s)" mark of counted texts into English forms; install() adds one
 * instance as a child of the application, and translate() passes form() only texts holding both
 * "%n" and "(s)".
 */
#include "EnglishPlurals.h"

#include <QCoreApplication>

namespace tq {

namespace {
const QLatin1String kPluralMark("(s)");
} // namespace

QString EnglishPlurals::form(const QString &source, int n)
{
    QString result = source;
    // For n = 1, "%n change(s)" becomes "%n change"; for 0 or 2 it becomes "%n changes". Qt fills
    // in %n afterwards.
    return result.replace(kPluralMark, n == 1 ? QString() : QStringLiteral("s"));
}

void EnglishPlurals::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    // An installed instance is a direct child of the application, so finding one means install()
    // already ran.
    if (!app || app->findChild<EnglishPlurals *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    QCoreApplication::installTranslator(new EnglishPlurals(app));
}

QString EnglishPlurals::translate(const char *, const char *sourceText, const char *, int n) const
{
    // An empty result keeps the source text; n is -1 when the text was looked up without a count.
    if (n < 0 || !sourceText)
        return {};
    const QString source = QString::fromUtf8(sourceText);
    if (!source.contains(QLatin1String("%n")) || !source.contains(kPluralMark))
        return {};
    return form(source, n);
}

} // namespace tq
