#pragma once

#include "platform/StagedFile.h"
#include "richtext/AttributedString.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

namespace tq {

class Changelog;

// The outcome of filling a text template: the filled text, or the reason the
// template could not be filled.
struct FilledText
{
    // The filled text in UTF-8, in consecutive pieces that are written one
    // after the other.
    QByteArrayList utf8;
    std::optional<QString> error;
};

// The work publishing hands to other parts of the system: filling templates
// and writing rich-text files beside their places. The standard backend uses
// the template engine and the rich-text codec; tests put their own in.
struct PublishingBackend
{
    // Fills a text template of a kind for a language with at most `limit`
    // releases.
    std::function<FilledText(const QString &templateText, const QString &language, const Changelog &changelog,
                             int limit, const QString &kind)>
        fillText;
    // Fills a rich-text template for a language with at most `limit` releases.
    std::function<AttributedString(const AttributedString &templateText, const QString &language,
                                   const Changelog &changelog, int limit)>
        fillRichText;
    // Writes an RTFD package for `path` in full beside it, to be put in
    // place by StagedFile::commit(), as RtfdPackage::stage does; null with
    // the reason in `error` on failure. May run on any thread.
    std::function<StagedFile(const AttributedString &text, const QString &path, QString *error)> stageRtfdPackage;
    // The same for a single RTF file. When left empty, the rich-text codec's
    // writer is used.
    std::function<StagedFile(const AttributedString &text, const QString &path, QString *error)> stageRtfFile;

    // The template engine and the rich-text codec.
    static PublishingBackend standard();
};

} // namespace tq
