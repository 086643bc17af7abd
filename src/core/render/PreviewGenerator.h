#pragma once

#include "richtext/AttributedString.h"

#include <QString>

namespace tq {

class Changelog;
class Template;

// Regenerates the preview of one template for the preview panes and the
// template editors: chooses the template's text for a language (its own
// content, or its translation), fills it with at most kReleaseLimit releases
// and stores the result in the changelog and in the template. Storing sends
// no signal. The callers read the template's stored result right after the
// call.
class PreviewGenerator
{
public:
    PreviewGenerator() = delete;

    static constexpr int kReleaseLimit = 25;

    // A Mustache template ("Markdown", "HTML", "Text", ...) in the preview
    // language (Config::currentLanguageLocale). `name` labels the log lines.
    static void updatePreviewContent(Changelog &changelog, const QString &name, Template &templ);

    // A "Rich Text" template in the preview language.
    static void updatePreviewContentRTFD(Changelog &changelog, const QString &name, Template &templ);

    // A "Rich Text" template in `language`: the rich-text template editor
    // asks for the language whose text it edits ("default", or the base
    // language, for the template's own text). The data is filled in that
    // language too.
    static void updatePreviewContentRTFD(Changelog &changelog, const QString &name, Template &templ,
                                         const QString &language);

    // The text filled for `language`, where `baseLanguage` is the language of
    // the template's own content: the content itself when the two are equal,
    // else the first translation for `language` (in the trash or not, empty
    // or not), else the content.
    static QString chooseText(const Template &templ, const QString &language, const QString &baseLanguage);
    static AttributedString chooseRichText(const Template &templ, const QString &language,
                                           const QString &baseLanguage);
};

} // namespace tq
