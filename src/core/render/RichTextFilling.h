#pragma once

#include "model/ModelTypes.h"
#include "model/TypeEnum.h"
#include "richtext/AttributedString.h"

#include <QString>

namespace tq {

// The steps of rich-text template filling (TemplateBuilder::fillTemplateRTFD):
// tags are found as literal text and replaced in place. Release-level values,
// categories and tag titles take the styling of the first character of the
// tag they replace; a change's type, emoji and text come without styling.
// Text inserted by the filling is never taken for a tag. A known tag that the
// steps leave over is filled with the value the text templates would give it
// (empty where there is none), and a known section marker left over goes.
class RichTextFilling
{
public:
    RichTextFilling() = delete;

    enum class EntryKind { List, Grouped };

    // How the changes' entries are filled: each the plain way, or by shape
    // (the first entry of each shape the plain way, the others appended from
    // it, see FillingShape). Both give the same text.
    enum class Path { ByShape, Plain };

    // The ten type keys in filling order: "breaking", "feature", ... "removed".
    static const QList<TypeEnum> &typeKeyOrder();

    // TemplateBuilder::fillTemplateRTFD (which fills by shape) along `path`.
    static AttributedString fillTemplateRTFD(const AttributedString &templ, const QString &lang,
                                             const Changelog &changelog, qint64 maxReleases, Path path);

    // Fills one release into `sectionTemplate`, repeating `changeTemplate`
    // once per shown change.
    static AttributedString fillReleaseRTFD(const Release &release, const AttributedString &changeTemplate,
                                            const AttributedString &sectionTemplate, const QString &lang,
                                            const Changelog &changelog);

    // Fills one change into a copy of an entry template.
    static AttributedString fillChangeEntryRTFD(const AttributedString &entryTemplate, const Change &change,
                                                EntryKind kind, const QString &lang, const Changelog &changelog);

    // Fills the list section of one type key ("{{#fixed}}" ... "{{/fixed}}")
    // of a release text that holds a grouped block.
    static AttributedString fillGroupedChangesRTFD(const AttributedString &text, TypeEnum type,
                                                   const Release &release, const QString &lang,
                                                   const Changelog &changelog);

    // Keeps (without its markers) or removes the group section of one type
    // key ("{{#fixed-group}}" ... "{{/fixed-group}}") of a release text that
    // holds a grouped block.
    static AttributedString fillTypeGroupRTFD(const AttributedString &text, TypeEnum type, const Release &release,
                                              const QString &lang, const Changelog &changelog);
};

} // namespace tq
