#include "PublishingBackend.h"

#include "mustache/MustacheTemplate.h"
#include "render/TemplateBuilder.h"
#include "richtext/RtfdPackage.h"

#include <QRegularExpression>

namespace tq {

namespace {

// The text the template engine gives in place of a filled text it could not
// make: "🐞 <description>,\nline: <n>,\nkind: <kind>", or its last resort.
bool isFillFailure(const QByteArray &filled)
{
    if (filled == QByteArrayLiteral("Error can't render template"))
        return true;
    // Only a text that begins like an error is decoded and matched whole:
    // the expression would first check every character of a long filled text.
    static const QByteArray bug = QStringLiteral("🐞 ").toUtf8();
    if (!filled.startsWith(bug))
        return false;
    static const QRegularExpression failure(
        QStringLiteral("\\A🐞 .*,\\nline: \\d+,\\nkind: (templateNotFound|parseError|renderError)\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    return failure.match(QString::fromUtf8(filled)).hasMatch();
}

FilledText fillWithEngine(const QString &templateText, const QString &language, const Changelog &changelog, int limit,
                    const QString &kind)
{
    // A template that does not compile is known before anything is filled.
    MustacheError error;
    const auto contentType = TemplateBuilder::fillsAsPlainText(kind) ? MustacheTemplate::ContentType::Text
                                                                     : MustacheTemplate::ContentType::Html;
    if (!MustacheTemplate::compile(templateText, &error, contentType)) {
        return {{}, QStringLiteral("🐞 ") + error.description() + QStringLiteral(",\nline: ")
                        + QString::number(error.line) + QStringLiteral(",\nkind: ") + error.kindName()};
    }
    QByteArrayList filled = TemplateBuilder::fillTemplateUtf8(templateText, language, changelog, limit, kind);
    // A failure comes as one piece.
    if (filled.size() == 1 && isFillFailure(filled.first()))
        return {{}, QString::fromUtf8(filled.first())};
    return {std::move(filled), std::nullopt};
}

} // namespace

PublishingBackend PublishingBackend::standard()
{
    PublishingBackend backend;
    backend.fillText = fillWithEngine;
    backend.fillRichText = [](const AttributedString &text, const QString &language, const Changelog &changelog,
                              int limit) { return TemplateBuilder::fillTemplateRTFD(text, language, changelog, limit); };
    backend.stageRtfdPackage = [](const AttributedString &text, const QString &path, QString *error) {
        return RtfdPackage::stage(text, path, error);
    };
    // stageRtfFile is left empty: the codec's writer is used.
    return backend;
}

} // namespace tq
