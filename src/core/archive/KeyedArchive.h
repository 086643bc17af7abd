#pragma once

// The keyed-archive codec: Tallyquill documents are NSKeyedArchiver archives
// in a binary property list. Property lists are read in place by the
// codec's own reader (XML ones after libplist has parsed them) and written
// by the codec's own serializer; this layer maps an object graph of
// shared_ptr-held model objects to the archive's "$objects" table and back.
//
// 1. Register each model class once, before the first read or write, with
//    its archived class chain, its writer and its reader (a factory):
//
//        using namespace tq::archive;
//        auto &registry = ArchiveClassRegistry::global();
//        registry.registerClass<Tag>({"Tallyquill.Tag", "NSObject"},
//            [](const Tag &tag, KeyedEncoder &e) {
//                e.encodeUuid("id", tag.id());
//                e.encodeString("title", tag.title());
//                e.encodeArray("translations", tag.translations());
//            },
//            [](KeyedDecoder &d) {
//                return std::make_shared<Tag>(
//                    d.decodeUuid("id", QUuid::createUuid()),
//                    d.decodeString("title"),
//                    d.decodeArray<Localization>("translations",
//                        {cls::NSArray, "Tallyquill.Localization", cls::NSString, cls::NSAttributedString}));
//            });
//        registry.setAlias("Tallyquill", "Tallyquill.Changelog");
//
// 2. Write: KeyedArchiver().archive(changelog) gives the file's bytes or an
//    ArchiveError. Each object is written once per identity: the same
//    shared_ptr referenced twice is one archived object.
//
// 3. Read: KeyedUnarchiver().unarchive<Changelog>(bytes) gives the root or
//    an ArchiveError. Every key is read with the classes accepted there (a
//    class outside the list fails the whole read); missing keys give the
//    caller's fallback; one archived object comes back as one shared_ptr.
//    Attributed strings map to tq::AttributedString.

#include "archive/ArchiveClassRegistry.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveResult.h"
#include "archive/ClassList.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedDecoder.h"
#include "archive/KeyedEncoder.h"
#include "archive/KeyedUnarchiver.h"
