#pragma once

#include "richtext/SharedTextAttributes.h"

#include <QList>
#include <QString>

namespace tq {

// A stretch of `length` UTF-16 code units that share one set of attributes.
struct AttributeRun
{
    qsizetype length = 0;
    SharedTextAttributes attributes;

    bool operator==(const AttributeRun &other) const = default;
};

} // namespace tq

// A run is a length and a shared pointer, which can be moved in memory as
// it is: lets long run lists grow cheaply.
Q_DECLARE_TYPEINFO(tq::AttributeRun, Q_RELOCATABLE_TYPE);

namespace tq {

// Text with runs of attributes, a value type. Runs cover the text exactly,
// have a positive length and neighbours always differ (they are merged when
// an edit makes them equal). Positions and lengths are in UTF-16 code units
// like QString; use the character helpers where user-perceived characters
// matter.
class AttributedString
{
public:
    AttributedString() = default;
    explicit AttributedString(const QString &text, const SharedTextAttributes &attributes = {});
    AttributedString(const AttributedString &) = default;
    AttributedString(AttributedString &&) noexcept = default;
    AttributedString &operator=(const AttributedString &) = default;
    AttributedString &operator=(AttributedString &&) noexcept = default;
    // A long text grows into, and leaves its memory to, the buffers kept for
    // the next long text (BufferPool): a publishing run fills and joins
    // long texts on many threads, and would take new memory for them in
    // each run.
    ~AttributedString();

    const QString &text() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QList<AttributeRun> &runs() const { return m_runs; }

    // Attributes at one position (empty attributes past the end).
    TextAttributes attributesAt(qsizetype position) const;
    // Attributes at a position and the run's range [start, start + length).
    TextAttributes attributesAt(qsizetype position, qsizetype *runStart, qsizetype *runLength) const;
    // The shared attributes of the run at a position (empty past the end):
    // what runs of other texts take to share them.
    const SharedTextAttributes &runAttributesAt(qsizetype position) const;

    // Replaces the attributes of a range.
    void setAttributes(qsizetype position, qsizetype length, const TextAttributes &attributes);
    // Merges attributes into a range; the given values win.
    void mergeAttributes(qsizetype position, qsizetype length, const TextAttributes &attributes);

    // Makes room for a text of `length` code units in `runs` runs, so that
    // appending up to there moves nothing.
    void reserve(qsizetype length, qsizetype runs);

    void append(const AttributedString &other);
    // The same, taking the runs of `other` over instead of sharing them.
    void append(AttributedString &&other);
    void append(const QString &text, const SharedTextAttributes &attributes = {});
    // The same for a stretch of another text, which is not copied first.
    void append(QStringView text, const SharedTextAttributes &attributes);
    void insert(qsizetype position, const AttributedString &other);
    void remove(qsizetype position, qsizetype length);

    // Replaces a range with another attributed string; its own attributes apply.
    void replace(qsizetype position, qsizetype length, const AttributedString &replacement);
    // Replaces a range with plain text that takes the attributes of the first
    // replaced character (or of the character before an empty range).
    void replace(qsizetype position, qsizetype length, const QString &text);
    // Replaces a range with plain text whose attributes are those of the first
    // replaced character merged with `attributes` (the given values win).
    void replace(qsizetype position, qsizetype length, const QString &text, const TextAttributes &attributes);

    // Copy of a range (clamped to the text).
    AttributedString mid(qsizetype position, qsizetype length = -1) const;
    // A copy that shares no text buffer and no attributes with this one, so
    // that another thread can copy it over and over without contending for
    // this one's reference counts.
    AttributedString unsharedCopy() const;

    // First occurrence of a literal, compared code unit by code unit with no
    // options and no locale, at or after `from`; -1 when absent or empty.
    qsizetype indexOf(const QString &literal, qsizetype from = 0) const;

    // Number of user-perceived characters (grapheme clusters) of the text.
    qsizetype characterCount() const;
    static qsizetype characterCount(const QString &text);
    // UTF-16 position of the start of the n-th user-perceived character
    // (length() when n is past the end).
    static qsizetype positionOfCharacter(const QString &text, qsizetype n);

    bool operator==(const AttributedString &other) const = default;

private:
    // Room for a text of `length` code units in `runs` runs: a long one in
    // kept memory (BufferPool), a short one as Qt grows it.
    void makeRoom(qsizetype length, qsizetype runs);
    // Appends a QString (whose buffer an empty text then shares) or a QStringView.
    template<class Text>
    void appendText(const Text &text, const SharedTextAttributes &attributes);
    const SharedTextAttributes &runAttributesAt(qsizetype position, qsizetype *runStart, qsizetype *runLength) const;
    void normalize();
    void mergeSeam(qsizetype index);
    // Splits the run containing `position` so that a run starts there;
    // returns the index of that run (runs().size() at the end). The search
    // starts at run `fromRun`, which starts at `fromStart` (not after
    // `position`).
    qsizetype splitAt(qsizetype position, qsizetype fromRun = 0, qsizetype fromStart = 0);

    QString m_text;
    QList<AttributeRun> m_runs;
};

} // namespace tq
