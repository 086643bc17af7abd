#pragma once

// Forward declarations and shared-reference aliases of the document model.
// Model objects have identity: they are always held through std::shared_ptr,
// and "the same tag" means the same object, never equal fields.

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace tq {

class Category;
class Change;
class Changelog;
class Config;
class GitCommit; // git import
class LanguageInfo;
class Localization;
class PublishTarget;
class Release;
class Tag;
class Template;
class TypeLocalizationListCodable;
class TypeTranslation;
class Version;

using CategoryPtr = std::shared_ptr<Category>;
using ChangePtr = std::shared_ptr<Change>;
using ChangelogPtr = std::shared_ptr<Changelog>;
using ConfigPtr = std::shared_ptr<Config>;
using GitCommitPtr = std::shared_ptr<GitCommit>;
using LanguageInfoPtr = std::shared_ptr<LanguageInfo>;
using LocalizationPtr = std::shared_ptr<Localization>;
using PublishTargetPtr = std::shared_ptr<PublishTarget>;
using ReleasePtr = std::shared_ptr<Release>;
using TagPtr = std::shared_ptr<Tag>;
using TemplatePtr = std::shared_ptr<Template>;
using TypeTranslationPtr = std::shared_ptr<TypeTranslation>;
using VersionPtr = std::shared_ptr<Version>;

using LocalizationList = QList<LocalizationPtr>;
// Keyed by text; iteration is in key order.
using TemplateMap = QMap<QString, TemplatePtr>;
// Keyed by language code; the key equals the entry's locale.
using LanguageMap = QMap<QString, LanguageInfoPtr>;

} // namespace tq
