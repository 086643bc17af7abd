#pragma once

// What a release's filling does with the sections of one name, restated as
// plain loops over plain text: each search made from the start of the text
// as it stands, each edit made in place. The rich-text filling must give
// the same text however it goes about it.

#include "model/Change.h"
#include "model/Release.h"
#include "model/Version.h"

#include <QDateTime>
#include <QString>

namespace tq::test {

inline QString openOf(const QString &name) { return QStringLiteral("{{#") + name + QStringLiteral("}}"); }
inline QString closeOf(const QString &name) { return QStringLiteral("{{/") + name + QStringLiteral("}}"); }
inline const QString kType = QStringLiteral("{{type}}");

inline void removeFirst(QString &text, const QString &literal)
{
    const qsizetype position = text.indexOf(literal);
    if (position >= 0)
        text.remove(position, literal.size());
}

// Every occurrence in one pass from the start; what joins where one went is
// not searched again.
inline void removeAll(QString &text, const QString &literal)
{
    QString result;
    qsizetype done = 0;
    for (qsizetype position = text.indexOf(literal); position >= 0; position = text.indexOf(literal, done)) {
        result += text.mid(done, position - done);
        done = position + literal.size();
    }
    text = result + text.mid(done);
}

// Keeps the section [open, close) found: its "{{type}}" tags get the name.
inline void keepGroup(QString &text, qsizetype open, qsizetype close, const QString &openMarker,
                      const QString &closeMarker, const QString &typeName)
{
    qsizetype innerEnd = close;
    qsizetype position = open + openMarker.size();
    while ((position = text.indexOf(kType, position)) >= 0 && position + kType.size() <= innerEnd) {
        text.replace(position, kType.size(), typeName);
        innerEnd += typeName.size() - kType.size();
        position += typeName.size();
    }
    text.remove(innerEnd, closeMarker.size());
    text.remove(open, openMarker.size());
}

// The sections of a name left over: the first opening marker and the first
// closing marker after it, again and again; then the lone markers.
inline void cleanUp(QString &text, const QString &name, bool keep, bool group, const QString &typeName)
{
    const QString open = openOf(name);
    const QString close = closeOf(name);
    for (;;) {
        const qsizetype o = text.indexOf(open);
        const qsizetype c = text.indexOf(close);
        if (o < 0 || c < 0 || c < o + open.size())
            break;
        if (group && keep) {
            keepGroup(text, o, c, open, close, typeName);
        } else if (keep) {
            text.remove(c, close.size());
            text.remove(o, open.size());
        } else {
            text.remove(o, c + close.size() - o);
        }
    }
    removeAll(text, open);
    removeAll(text, close);
}

// How the release's steps and its clean-up treat the sections of a name.
struct SectionMode
{
    const char *what;
    QString name;
    bool shown = false;    // the release has what keeps the section
    bool group = false;    // a type's group section
    bool grouped = false;  // inside a grouped block
};

// The filling of `body` as a release section, for the sections of one name.
inline QString plainReleaseFilling(const QString &body, const SectionMode &mode, const QString &typeName)
{
    const QString open = openOf(mode.name);
    const QString close = closeOf(mode.name);
    const QString groupedOpen = openOf(QStringLiteral("changesgrouped"));
    const QString groupedClose = closeOf(QStringLiteral("changesgrouped"));
    QString text = mode.grouped ? groupedOpen + body + groupedClose : body;
    const auto pair = [&](qsizetype *o, qsizetype *c) {
        *o = text.indexOf(open);
        *c = text.indexOf(close);
        return *o >= 0 && *c >= 0 && *c >= *o + open.size();
    };
    qsizetype o = 0;
    qsizetype c = 0;
    // The steps of the release.
    if (mode.grouped && text.contains(groupedOpen) && text.contains(groupedClose) && pair(&o, &c)
        && c + close.size() < text.size()) {
        if (mode.shown)
            keepGroup(text, o, c, open, close, typeName);
        else
            text.remove(o, c + close.size() + 1 - o);
    }
    if (!mode.group) {
        if (mode.shown) {
            removeFirst(text, open);
            removeFirst(text, close);
        } else if (pair(&o, &c)) {
            text.remove(o, c + close.size() - o);
        }
    }
    removeFirst(text, groupedOpen);
    removeFirst(text, groupedClose);
    // The clean-up, of the name and then of the type's list sections (which
    // a template can hold, and which can form where a group section went
    // with the character after it).
    cleanUp(text, mode.name, mode.shown, mode.group, typeName);
    cleanUp(text, QStringLiteral("feature"), false, false, typeName);
    removeAll(text, kType);
    return text;
}

// A release that has what keeps the sections of `mode` where they are shown:
// a patch number, or a feature.
inline ReleasePtr releaseFor(const SectionMode &mode)
{
    ReleasePtr release = Release::create();
    release->setVersion(Version::create(1, 2, mode.shown && !mode.group ? 3 : 0, false, 0, QString()));
    release->setReleaseDate(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    if (mode.shown && mode.group)
        release->appendChange(Change::create(TypeEnum(TypeEnum::Feature), QStringLiteral("New")));
    return release;
}

} // namespace tq::test
