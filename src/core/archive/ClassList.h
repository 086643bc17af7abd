#pragma once

#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <initializer_list>
#include <utility>

namespace tq::archive {

// Archived names of the platform value classes the codec reads and writes.
namespace cls {
inline constexpr char NSObject[] = "NSObject";
inline constexpr char NSString[] = "NSString";
inline constexpr char NSMutableString[] = "NSMutableString";
inline constexpr char NSNumber[] = "NSNumber";
inline constexpr char NSData[] = "NSData";
inline constexpr char NSMutableData[] = "NSMutableData";
inline constexpr char NSDate[] = "NSDate";
inline constexpr char NSUUID[] = "NSUUID";
inline constexpr char NSURL[] = "NSURL";
inline constexpr char NSArray[] = "NSArray";
inline constexpr char NSMutableArray[] = "NSMutableArray";
inline constexpr char NSDictionary[] = "NSDictionary";
inline constexpr char NSMutableDictionary[] = "NSMutableDictionary";
inline constexpr char NSAttributedString[] = "NSAttributedString";
inline constexpr char NSMutableAttributedString[] = "NSMutableAttributedString";
} // namespace cls

// The classes a reader accepts at one key, by archived class name (for
// instance {cls::NSArray, "Tallyquill.Release"}). An object is accepted when
// its class or one of its superclasses is in the list, so NSString accepts
// NSMutableString and NSArray accepts NSMutableArray. For collections the
// list applies to the collection and to every element in it.
//
// ClassList::inherited() stands for "the list of the enclosing decode": the
// classes that were accepted where the object being decoded was found.
//
// A list keeps its own copy of the names, without allocating for the usual
// few short names, since one is made for nearly every decode call.
class ClassList
{
public:
    ClassList(std::initializer_list<const char *> names);
    ClassList(std::initializer_list<QString> names);
    explicit ClassList(const QStringList &names);

    static ClassList inherited();

    bool isInherited() const { return m_inherited; }
    bool isEmpty() const { return m_spans.isEmpty(); }
    bool contains(const QString &className) const;
    QStringList names() const;

private:
    ClassList() = default;
    void add(QByteArrayView name);
    QLatin1StringView at(qsizetype i) const
    {
        return QLatin1StringView(m_chars.constData() + m_spans[i].first, m_spans[i].second);
    }

    QVarLengthArray<char, 200> m_chars;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> m_spans;
    bool m_inherited = false;
};

} // namespace tq::archive
