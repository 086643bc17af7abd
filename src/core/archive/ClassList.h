#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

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
class ClassList
{
public:
    ClassList(std::initializer_list<const char *> names);
    ClassList(std::initializer_list<QString> names);
    explicit ClassList(QStringList names) : m_names(std::move(names)) {}

    static ClassList inherited();

    bool isInherited() const { return m_inherited; }
    bool contains(const QString &className) const;
    const QStringList &names() const { return m_names; }

private:
    ClassList() = default;

    QStringList m_names;
    bool m_inherited = false;
};

} // namespace tq::archive
