#pragma once

#include "model/ModelTypes.h"
#include "model/TypeEnum.h"
#include "mustache/MustacheError.h"
#include "mustache/MustacheValue.h"
#include "platform/BufferPool.h"
#include "richtext/AttributedString.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tq {

// Fills templates from a changelog for one language. No state and no
// instances: every call reads the model afresh (the text fillings straight
// through ChangelogTemplateData, without building a data tree), reads the
// model only and never fails toward its caller (a failure comes back as an
// error text in place of the filled text).
//
// Mustache data of a changelog (text templates):
//   appName, changelogTitle, changelogSubtitle: texts in the language;
//   unreleased: a release map (13 keys) of the first unreleased release that
//     is neither trashed nor hidden; an empty map when there is none; absent
//     when its description is empty and every one of its changes is trashed;
//   releases: the shown released releases newest first, at most the limit,
//     each a release map of 20 keys:
//     content, version_major, version_minor, version_showPatch,
//     version_patch, version_betaVersion, version_beta, releasedate
//     ("yyyy-MM-dd", the calendar date in the user's time zone), changes (list
//     of {type, emoji, content, category, tags: [{tag}]}), the ten group keys
//     "<type>-group" ({type: name} when a shown change has the type, else
//     false) and changesgrouped (ten lists of {type, content, category, tags}
//     under the type's case name).
// The unreleased map has content, changes, the group keys and changesgrouped.
class TemplateBuilder
{
public:
    TemplateBuilder() = delete;

    // Every filling (text, rich text, previews, publishing) stops once its
    // output passes the budget OutputBudget gives it, checked as the output
    // grows, and gives the error "Rendered text too large" instead.
    // What a rich-text filling gives when it stopped at the budget.
    static QString richTextTooLargeText();

    // Fills a Mustache text template with the data of `changelog` in `lang`,
    // with at most `maxReleases` released releases, then tidies blank space
    // (trailing spaces of lines go, runs of empty lines shrink to one).
    // Templates of the kinds "Text" and "Plain" are filled as plain text;
    // the other kinds escape & < > " and ' in double-brace tags.
    // A failure gives "🐞 <description>,\nline: <n>,\nkind: <kind>".
    static QString fillTemplate(const QString &templateText, const QString &lang, const Changelog &changelog,
                                qint64 maxReleases, const QString &templateKind);
    // fillTemplate's text in UTF-8, in consecutive pieces to be written one
    // after the other; a long text is encoded in parts side by side. A
    // failure gives fillTemplate's text of it as the one piece. Long pieces
    // take their room from Utf8Pool; a caller done with them may give them
    // back there for the next filling.
    static QByteArrayList fillTemplateUtf8(const QString &templateText, const QString &lang,
                                           const Changelog &changelog, qint64 maxReleases,
                                           const QString &templateKind);
    using Utf8Pool = BufferPool<QByteArray, TemplateBuilder>;

    // The template editor's own preview: the data in the preview language
    // (Config::currentLanguageLocale) with placeholders for an empty product
    // name, title or subtitle, Booleans as group keys and no release dates;
    // not tidied. A failure gives "🐞 <description>". Logs nothing.
    static QString fillEditorPreview(const QString &templateText, const Changelog &changelog, qint64 maxReleases,
                                     const QString &templateKind);

    // fillEditorPreview with the engine's error kept apart: the filled text
    // (or the error text) and, on a template-engine failure, the error with
    // its kind, message and line.
    struct EditorFill {
        QString text;
        std::optional<MustacheError> error;
    };
    static EditorFill fillEditorPreviewChecked(const QString &templateText, const Changelog &changelog,
                                               qint64 maxReleases, const QString &templateKind);

    // Fills a rich-text template tag by tag; each inserted text takes the
    // styling of the tag it replaces; past the output budget the result is
    // richTextTooLargeText() alone. Defined with the rich-text filling.
    static AttributedString fillTemplateRTFD(const AttributedString &templ, const QString &lang,
                                             const Changelog &changelog, qint64 maxReleases);

    // --- Mustache data, shared with the other fillers ---------------------

    // The data of fillTemplate, built as a tree.
    static MustacheValue changelogData(const QString &lang, const Changelog &changelog, qint64 maxReleases);
    // The data of fillEditorPreview (in Config::currentLanguageLocale), built
    // as a tree.
    static MustacheValue editorPreviewData(const Changelog &changelog, qint64 maxReleases);

    // The names of the ten change types in `lang`, by raw value.
    using TypeNames = std::array<QString, 10>;
    static TypeNames typeNames(const QString &lang, const Changelog &changelog);

    // Whether a change enters the lists of the data: visible and not trashed.
    static bool isShown(const Change &change);
    // The release that fills "unreleased": the first one in stored order that
    // is unreleased, not trashed and visible; null when there is none.
    static ReleasePtr unreleasedRelease(const Changelog &changelog);
    // The released releases of the data: shown ones, newest first, at most
    // `maxReleases` (none for a limit of 0 or less).
    static QList<ReleasePtr> shownReleases(const Changelog &changelog, qint64 maxReleases);

    // The group key of one type: {type: name} when a shown change of the list
    // has the type, else false.
    static MustacheValue groupFlag(const QList<ChangePtr> &changes, TypeEnum type, const QString &typeName);
    // Appends the grouped entry {type, content, category, tags} of a change.
    static void appendGroupedEntry(const MustacheValue &tags, const Change &change, const QString &lang,
                                   const QString &typeName, MustacheValue::List &grouped);
    // The map of one release in `lang`; `released` adds the version keys and,
    // with `withDate`, the release date.
    static MustacheValue releaseData(const Release &release, const QString &lang, const TypeNames &names,
                                     bool released, bool withDate = true);

    // Whether a template kind is filled as plain text ("Text", "Plain").
    static bool fillsAsPlainText(const QString &templateKind);

    // The two tidying steps of fillTemplate: every run of spaces before a
    // line feed removed, every run of three or more line feeds made two.
    static QString tidyBlankSpace(QString text);
    // The same for a text in consecutive pieces, tidied in place as one
    // text; some pieces may end up empty.
    static void tidyBlankSpace(QStringList &pieces);
};

} // namespace tq
