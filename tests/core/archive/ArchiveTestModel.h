#pragma once

// Small model classes for the codec tests: one that carries every value
// class, and a node class for identity, sharing and cycles.

#include "archive/KeyedArchive.h"
#include "richtext/AttributedString.h"

#include <QMap>

#include <memory>
#include <optional>
#include <vector>

namespace tq::test {

struct Item {
    QUuid id = QUuid::createUuid();
    QString title;
    std::vector<std::shared_ptr<Item>> children;
};

struct Sample {
    QString text;
    qint64 integer = 0;
    double real = 0;
    bool flag = false;
    QByteArray data;
    QDateTime date;
    QUuid uuid;
    QUrl url;
    AttributedString rich;
    QStringList words;
    std::optional<QString> note;
    std::shared_ptr<Item> item;
    std::vector<std::shared_ptr<Item>> items;
    QMap<QString, std::shared_ptr<Item>> byName;
};

inline const archive::ClassList kItemClasses{archive::cls::NSArray, "Tallyquill.Item"};

// A registry with "Tallyquill.Sample" and "Tallyquill.Item"; the bare module
// name reads as the sample class.
inline std::unique_ptr<archive::ArchiveClassRegistry> makeTestRegistry()
{
    using namespace archive;
    auto registry = std::make_unique<ArchiveClassRegistry>();
    registry->registerClass<Item>(
        {"Tallyquill.Item", "NSObject"},
        [](const Item &item, KeyedEncoder &e) {
            e.encodeUuid("id", item.id);
            e.encodeString("title", item.title);
            e.encodeArray("children", item.children);
        },
        [](KeyedDecoder &d) {
            auto item = std::make_shared<Item>();
            item->id = d.decodeUuid("id", QUuid::createUuid());
            item->title = d.decodeString("title");
            item->children = d.decodeArray<Item>("children", kItemClasses);
            return item;
        });
    registry->registerClass<Sample>(
        {"Tallyquill.Sample", "NSObject"},
        [](const Sample &s, KeyedEncoder &e) {
            e.encodeString("text", s.text);
            e.encodeInteger("integer", s.integer);
            e.encodeDouble("real", s.real);
            e.encodeBool("flag", s.flag);
            e.encodeData("data", s.data);
            e.encodeDate("date", s.date);
            e.encodeUuid("uuid", s.uuid);
            e.encodeUrl("url", s.url);
            e.encodeAttributedString("rich", s.rich);
            e.encodeStringArray("words", s.words);
            e.encodeIfPresent("note", s.note);
            e.encodeObject("item", s.item);
            e.encodeArray("items", s.items);
            e.encodeDictionary("byName", s.byName);
        },
        [](KeyedDecoder &d) {
            auto s = std::make_shared<Sample>();
            s->text = d.decodeString("text", QStringLiteral("fallback"));
            s->integer = d.decodeInteger("integer", -1);
            s->real = d.decodeDouble("real", -1.5);
            s->flag = d.decodeBool("flag", true);
            s->data = d.decodeData("data");
            s->date = d.decodeDate("date");
            s->uuid = d.decodeUuid("uuid");
            s->url = d.decodeUrl("url");
            s->rich = d.decodeAttributedString("rich");
            s->words = d.decodeStringArray("words");
            s->note = d.decodeStringIfPresent("note");
            s->item = d.decodeObject<Item>("item", {"Tallyquill.Item"});
            s->items = d.decodeArray<Item>("items", kItemClasses);
            s->byName = d.decodeDictionary<Item>("byName", {cls::NSDictionary, cls::NSString, "Tallyquill.Item"});
            return s;
        });
    registry->setAlias(QStringLiteral("Tallyquill"), QStringLiteral("Tallyquill.Sample"));
    return registry;
}

} // namespace tq::test
