#include "Publisher.h"

#include "BookmarkStore.h"
#include "ContentType.h"
#include "FileChooser.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/Template.h"
#include "platform/FileAccess.h"
#include "platform/Logger.h"
#include "platform/SideBySide.h"
#include "render/TemplateBuilder.h"
#include "richtext/RtfdPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace tq {

namespace {

constexpr int kKindWidth = 16;
constexpr int kTextReleaseLimit = 99999;

QString tr(const char *text) { return QCoreApplication::translate("Publisher", text); }

// The name a missing template's line gives its kind.
QString missingTemplateName(const QString &kind)
{
    return kind == Template::kPlain ? QStringLiteral("PlainText") : kind;
}

bool isTextKind(const QString &kind)
{
    return kind == Template::kCustom || kind == Template::kText || kind == Template::kPlain
           || kind == Template::kMarkdown || kind == Template::kHTML;
}

// The text a target of a text kind fills: the template's translation into
// the target's language, else its content.
QString templateText(const Template &templ, const QString &language)
{
    return lookupTranslation(templ.translations(), language, templ.content());
}

// The same for a rich-text target.
AttributedString templateRichText(const Template &templ, const QString &language)
{
    const LocalizationPtr translation = firstWithLocale(templ.translations(), language);
    return translation ? translation->translationRTFD() : templ.contentRTFD();
}

// The release limit of rich-text targets.
int richTextLimit(const Changelog &changelog)
{
    return static_cast<int>(
        std::clamp<qint64>(changelog.config()->publishMaxNumberReleases(), 0, std::numeric_limits<int>::max()));
}

// The local file a destination names, or none when it names no absolute
// place on this machine (absent, relative such as "UNDEFINED", empty).
enum class DestinationKind { Missing, NotLocal, Local };

DestinationKind classify(const std::optional<QUrl> &url)
{
    if (!url || url->isEmpty() || url->isRelative())
        return DestinationKind::Missing;
    if (!url->isLocalFile())
        return DestinationKind::NotLocal;
    const QString path = url->toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return DestinationKind::Missing;
    return DestinationKind::Local;
}

QString startFolderOf(const std::optional<QUrl> &destination, const std::optional<QUrl> &document)
{
    for (const auto &url : {destination, document}) {
        if (classify(url) != DestinationKind::Local)
            continue;
        const QString folder = QFileInfo(url->toLocalFile()).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

ChooserRequest destinationRequest(const QString &message, const QString &proposedName, const QString &startFolder)
{
    ChooserRequest request;
    request.title = tr("Publishing destination");
    request.prompt = tr("Select");
    request.message = message;
    request.nameFieldLabel = tr("Changelog file name");
    request.proposedName = proposedName;
    request.startFolder = startFolder;
    return request;
}

} // namespace

Publisher &Publisher::standard()
{
    static Publisher publisher(BookmarkStore::standard(), PublishingBackend::standard());
    return publisher;
}

Publisher::Publisher(BookmarkStore &store, PublishingBackend backend) : m_store(store), m_backend(std::move(backend)) {}

QString Publisher::paddedKind(const QString &kind)
{
    // Count user-perceived characters (extended grapheme clusters), as a
    // reader of the line would.
    const icu::UnicodeString text(false, reinterpret_cast<const char16_t *>(kind.utf16()),
                                  static_cast<int32_t>(kind.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    int count = 0;
    qsizetype cut = kind.size();
    if (U_SUCCESS(status)) {
        characters->setText(text);
        characters->first();
        for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next()) {
            if (++count == kKindWidth) {
                cut = end;
                break;
            }
        }
    } else {
        count = static_cast<int>(kind.size());
        cut = std::min<qsizetype>(kind.size(), kKindWidth);
    }
    if (count >= kKindWidth)
        return kind.left(cut);
    return kind + QString(kKindWidth - count, QLatin1Char(' '));
}

QString Publisher::fileBaseName(const QString &title)
{
    QString name = title;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name = name.toLower();
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    if (name.isEmpty() || name == QLatin1String("."))
        name = QStringLiteral("changelog");
    return name;
}

// What publishing one target carries from its checks through its filling and
// writing to its outcome.
struct Publisher::Job
{
    QString messages; // the lines so far
    QString kind;
    QString path;
    QString destination; // as the lines name it
    QString language;
    bool richText = false;
    QString text;          // the template text, for text kinds
    AttributedString rich; // and for rich text
    int limit = 0;
    // What the filling and writing did.
    std::optional<QString> fillError;
    std::optional<QString> unexpected; // what a filling or writing that threw said
    StagedFile staged;                 // the new file, beside its place
    QString writeError;
    bool written = false;
};

namespace {

// The line that ends the use of a destination, once it was resolved: after
// every other line of its target.
void endAccess(const QString &destination)
{
    Logger::global().debug(QStringLiteral("fileURL.stopAccessingSecurityScopedResource(") + destination);
}

// What an exception says.
QString whatWasThrown(const std::exception_ptr &thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        return tr("There was not enough memory.");
    } catch (const std::exception &exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

// Runs a step of a target's filling or writing; what it throws becomes the
// target's failure, noted in `unexpected`, and the other targets go on.
template<class Step>
void runStep(std::optional<QString> &unexpected, const Step &step)
{
    try {
        step();
    } catch (...) {
        try {
            unexpected = whatWasThrown(std::current_exception());
        } catch (...) {
            unexpected = QString();
        }
    }
}

} // namespace

QList<Publisher::Outcome> Publisher::publishTargets(Changelog &changelog, const QList<PublishTargetPtr> &targets,
                                                    const QString &messages) const
{
    const qsizetype count = targets.size();
    QList<Outcome> result;
    result.reserve(count);

    // When a target writes inside another's package, the targets are
    // published one after the other.
    QStringList places;
    for (const PublishTargetPtr &target : targets) {
        Q_ASSERT(target);
        const std::optional<QUrl> &destination = target->destinationURL();
        if (classify(destination) == DestinationKind::Local)
            places.append(QDir::cleanPath(destination->toLocalFile()));
    }
    if (count < 2 || FileAccess::anyInsideAnother(places)) {
        for (const PublishTargetPtr &target : targets)
            result.append(publishTarget(changelog, *target, messages));
        return result;
    }

    // Otherwise the checks come first, in turn; then the targets that passed
    // them are filled and their files written beside their places, side by
    // side; then, in turn, each file is put in place and its target's
    // outcome made. Targets that reach one place (through a link, say) thus
    // leave the later one's file, as publishing them in turn would. The lines
    // of each target are held until its turn, so the log reads as if the
    // targets had been published one after the other.
    const auto n = static_cast<size_t>(count);
    std::vector<Job> jobs(n);
    std::vector<std::optional<Outcome>> outcomes(n);
    std::vector<HeldLogLines> lines(n);
    std::vector<size_t> ready;
    for (size_t i = 0; i < n; ++i) {
        lines[i].hold([&] { outcomes[i] = prepare(changelog, *targets[qsizetype(i)], messages, jobs[i]); });
        if (!outcomes[i])
            ready.push_back(i);
    }
    std::stable_partition(ready.begin(), ready.end(), [&](size_t i) { return jobs[i].richText; });
    runSideBySide(qsizetype(ready.size()), [&](qsizetype r) {
        const size_t i = ready[size_t(r)];
        lines[i].hold([&] { fillAndStage(changelog, jobs[i]); });
    });
    for (size_t i = 0; i < n; ++i) {
        lines[i].send();
        if (!outcomes[i])
            commit(jobs[i]);
        result.append(outcomes[i] ? *outcomes[i] : finish(jobs[i]));
    }
    return result;
}

Publisher::Outcome Publisher::publishTarget(Changelog &changelog, PublishTarget &target,
                                            const QString &messages) const
{
    Job job;
    if (std::optional<Outcome> outcome = prepare(changelog, target, messages, job))
        return *outcome;
    fillAndStage(changelog, job);
    commit(job);
    return finish(job);
}

std::optional<Publisher::Outcome> Publisher::prepare(Changelog &changelog, PublishTarget &target,
                                                     const QString &messages, Job &job) const
{
    const Logger &log = Logger::global();
    const QString kind = target.type();
    QString m = messages;

    log.debug([&] {
        return QStringLiteral("🗞️ Publish ") + kind + QStringLiteral(" to 💾 ")
               + (target.url() ? target.url()->toString() : QStringLiteral("NO URL"));
    });
    m += QStringLiteral("🗞️ Published ") + paddedKind(kind) + QStringLiteral("\t\t");

    // A destination that names no place here (none, or the placeholder that
    // reading leaves for a missing one) is reported as missing: nothing is
    // ever written relative to the working folder.
    const std::optional<QUrl> &destination = target.destinationURL();
    const DestinationKind destinationKind = classify(destination);
    if (destinationKind == DestinationKind::Missing) {
        log.error(QStringLiteral("🛑 Could not publishTarget, destinationURL is nil"));
        m += QStringLiteral("🛑Could not publishTarget, destinationURL is nil");
        return Outcome{m, false};
    }

    const BookmarkStore::Resolution resolution = m_store.getStoredUrl(destination);
    if (!resolution.ok()) {
        m += QStringLiteral("\n🛑  Error: ") + resolution.error;
        return Outcome{m, false};
    }

    const QUrl &d = *destination;
    const QString dText = d.toString();
    // From here on, the destination's use ends after the target's last line.
    const auto refuse = [&](const QString &line) {
        m += line;
        endAccess(dText);
        return Outcome{m, false};
    };

    // Only places the user chose on this machine are written.
    const QString path = destinationKind == DestinationKind::Local ? QDir::cleanPath(d.toLocalFile()) : QString();
    if (destinationKind != DestinationKind::Local || !m_store.isChosenDestination(path)) {
        log.error(QStringLiteral("🛑 Destination not chosen on this machine: ") + dText);
        return refuse(QStringLiteral("\n🛑 ")
                      + tr("The destination %1 was not chosen on this computer. Choose the destination again to "
                           "publish there.")
                            .arg(dText));
    }

    const TemplatePtr templ = changelog.templateWithId(target.templateID());
    const bool textKind = isTextKind(kind);
    if (!textKind && kind != Template::kRichText) {
        log.error(QStringLiteral("🛑 No Template available"));
        return refuse(QStringLiteral("\n🛑 ") + tr("No Template available for the kind '%1'.").arg(kind));
    }
    if (!templ) {
        const QString line = QStringLiteral("🛑 No Template for '")
                             + (textKind ? missingTemplateName(kind) : QStringLiteral("Rich Text"))
                             + QStringLiteral("' available");
        log.error(line);
        return refuse(QLatin1Char('\n') + line + QLatin1Char('.'));
    }
    job.richText = !textKind;
    if (textKind)
        job.text = templateText(*templ, target.language());
    else
        job.rich = templateRichText(*templ, target.language());
    if (textKind ? job.text.isEmpty() : job.rich.isEmpty()) {
        log.error(QStringLiteral("🛑 Empty template, nothing written to ") + dText);
        return refuse(QStringLiteral("\n🛑 ") + tr("The template is empty: nothing was written."));
    }
    job.messages = m;
    job.kind = kind;
    job.path = path;
    job.destination = dText;
    job.language = target.language();
    job.limit = textKind ? kTextReleaseLimit : richTextLimit(changelog);
    return std::nullopt;
}

void Publisher::fillAndStage(const Changelog &changelog, Job &job) const
{
    runStep(job.unexpected, [&] {
        if (!job.richText) {
            FilledText filled = m_backend.fillText(job.text, job.language, changelog, job.limit, job.kind);
            if (filled.error) {
                job.fillError = filled.error;
                return;
            }
            // Replaced whole, like the rich-text files, and not forced to
            // disk: publishing makes it again.
            job.staged = FileAccess::stageFile(job.path, filled.utf8, &job.writeError);
            TemplateBuilder::Utf8Pool::standard().giveAll(std::move(filled.utf8));
            return;
        }
        const AttributedString filled = m_backend.fillRichText(job.rich, job.language, changelog, job.limit);
        if (filled.text() == TemplateBuilder::richTextTooLargeText()) {
            job.fillError = filled.text();
            return;
        }
        // A name ending in ".rtf" is one RTF file, which every word processor
        // opens; anything else is a package.
        const bool singleFile =
            QFileInfo(job.path).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0;
        job.staged = !singleFile                ? m_backend.stageRtfdPackage(filled, job.path, &job.writeError)
                     : m_backend.stageRtfFile ? m_backend.stageRtfFile(filled, job.path, &job.writeError)
                                              : stageRichTextFile(filled, job.path, &job.writeError);
    });
    if (job.unexpected)
        job.staged = StagedFile();
}

void Publisher::commit(Job &job) const
{
    if (job.staged.isNull())
        return;
    runStep(job.unexpected, [&] { job.written = job.staged.commit(&job.writeError); });
}

Publisher::Outcome Publisher::finish(Job &job) const
{
    const Logger &log = Logger::global();
    QString &m = job.messages;
    if (job.unexpected) {
        log.error(QStringLiteral("🛑 Publishing failed unexpectedly: ") + *job.unexpected + QStringLiteral(", ")
                  + job.destination);
        m += QStringLiteral("\n🛑 ") + tr("Publishing failed unexpectedly, the file was left as it was: %1")
                                          .arg(*job.unexpected);
    } else if (job.fillError) {
        log.error(QStringLiteral("🛑 Template could not be filled: ") + *job.fillError);
        m += QStringLiteral("\n🛑 ") + tr("The template could not be filled, the file was left as it was: ")
             + *job.fillError;
    } else if (!job.written) {
        const QString line =
            QStringLiteral("🛑 Failed writing to URL: ") + job.destination + QStringLiteral(", Error: ") + job.writeError;
        log.error(line);
        m += QLatin1Char('\n') + line;
        if (!job.richText)
            m += QLatin1Char('.');
    } else {
        m_store.noteRewritten(job.path);
        m += QStringLiteral("✅ Written file to 💾 ") + job.destination;
    }
    endAccess(job.destination);
    return {m, job.written && !job.fillError && !job.unexpected};
}

bool Publisher::markHeadReleasesPublished(Changelog &changelog)
{
    bool changed = false;
    for (const ReleasePtr &release : changelog.releases()) {
        if (release && release->isHeadOfReleases() && release->unpublished()) {
            release->setUnpublished(false);
            changed = true;
        }
    }
    return changed;
}

Publisher::Outcome Publisher::publish(Changelog &changelog, PublishTarget &target, const QString &messages) const
{
    QString m = messages;
    if (changelog.config()->targets().isEmpty())
        m += QStringLiteral("\nThere are no targets for publication.");
    const Outcome outcome = publishTarget(changelog, target, QString());
    m += QLatin1Char('\n') + outcome.messages;
    if (outcome.written)
        markHeadReleasesPublished(changelog);
    return {m, outcome.written};
}

std::optional<std::variant<QUrl, TQError>> Publisher::chooseDestination(Changelog &changelog, const Template &templ,
                                                                       FileChooser &chooser,
                                                                       const QString &startFolder) const
{
    QString name = fileBaseName(changelog.config()->changelogTitle() + templ.title());

    ChooserRequest request = destinationRequest(tr("Select the location for the variant to be published."), name,
                                                startFolder.isEmpty() ? startFolderOf(std::nullopt, changelog.documentURL())
                                                                      : startFolder);
    const QString kind = templ.type();
    if (kind == Template::kCustom || kind == Template::kText) {
        request.allowedTypes = {ContentType::text()};
        name += QStringLiteral(".txt");
    } else if (kind == Template::kPlain) {
        request.allowedTypes = {ContentType::plainText()};
        name += QStringLiteral(".txt");
    } else if (kind == Template::kMarkdown) {
        request.allowedTypes = {ContentType::markdown()};
        name += QStringLiteral(".md");
    } else if (kind == Template::kHTML) {
        request.allowedTypes = {ContentType::html()};
        name += QStringLiteral(".html");
    } else if (kind == Template::kRichText) {
        request.allowedTypes = {ContentType::rtfd()};
        name += QStringLiteral(".rtfd");
    } else {
        Logger::global().info(QStringLiteral("All extensions allowed"));
    }
    request.proposedName = name;

    const std::optional<QUrl> folder = chooser.chooseFolder(request);
    if (!folder)
        return std::nullopt;
    if (!folder->isLocalFile())
        return TQError::BookmarkingFailed;
    const QString path = QDir::cleanPath(folder->toLocalFile());
    if (!m_store.save(path))
        return TQError::BookmarkingFailed;
    return QUrl::fromLocalFile(path);
}

std::optional<QString> Publisher::repoint(Changelog &changelog, PublishTarget &target, const Template &templ,
                                          FileChooser &chooser) const
{
    const std::optional<std::variant<QUrl, TQError>> chosen =
        chooseDestination(changelog, templ, chooser, startFolderOf(target.destinationURL(), changelog.documentURL()));
    if (!chosen)
        return std::nullopt;
    const std::variant<QUrl, TQError> &choice = *chosen;
    if (const TQError *error = std::get_if<TQError>(&choice)) {
        Logger::publish().error(QStringLiteral("🛑 Choosing Directory failed: ") + description(*error));
        return QStringLiteral("\n🛑 Choosing Directory failed: ") + description(*error);
    }
    const QUrl folder = std::get<QUrl>(choice);
    const Logger &log = Logger::global();
    log.debug(QStringLiteral("🗞️ Publish baseUrl path 💾 ") + folder.toLocalFile());

    target.setType(templ.type());
    target.setTemplateID(templ.id());
    const QString baseName = fileBaseName(changelog.config()->changelogTitle());
    log.debug([&] {
        return QStringLiteral("🗞️ Publish ") + target.type() + QStringLiteral(" to 💾 ")
               + (target.destinationURL() ? target.destinationURL()->path() : QStringLiteral("UNDEFINED"));
    });
    const ContentType type = ContentType::forRepointedTarget(templ.type(), templ.fileType());
    target.setDestinationURL(QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(type.fileName(baseName))));
    // The row shows the file name: it follows the new file.
    target.setFileName(baseName);

    const Outcome outcome = publish(changelog, target, QString());
    target.objectWillChange.send();
    return outcome.messages;
}

bool Publisher::rememberSavePanelChoice(const QString &path) const
{
    m_store.grantForThisRun(path);
    return m_store.rememberChosenFile(path);
}

void Publisher::reportUnremembered(bool remembered, QString &messages)
{
    if (!remembered)
        messages += QStringLiteral("\n🛑  Creating  bookmark  failed");
}

std::optional<QString> Publisher::chooseTargetDestination(Changelog &changelog, PublishTarget &target,
                                                          FileChooser &chooser, const QString &messages) const
{
    // The target's template; else the document's first; with no template at
    // all, the target's own kind decides the file type.
    TemplatePtr templ = changelog.templateWithId(target.templateID());
    if (!templ && !changelog.templates().isEmpty())
        templ = changelog.templates().first();

    ChooserRequest request = destinationRequest(tr("Select the location and name for the variant to be published."),
                                                fileBaseName(changelog.config()->changelogTitle()),
                                                startFolderOf(target.destinationURL(), changelog.documentURL()));
    request.allowedTypes = templ ? ContentType::saveDialogTypes(templ->type(), templ->fileType())
                                 : ContentType::saveDialogTypes(target.type(), QString());

    const std::optional<QUrl> chosen = chooser.chooseSaveFile(request);
    if (!chosen || !chosen->isLocalFile() || chosen->toLocalFile().isEmpty())
        return std::nullopt;
    const QString path = QDir::cleanPath(chosen->toLocalFile());
    const QUrl url = QUrl::fromLocalFile(path);

    Logger::global().debug([&] {
        return QStringLiteral("🗞️ Publish ") + target.type() + QStringLiteral(" to 💾 ")
               + (target.destinationURL() ? target.destinationURL()->path() : QStringLiteral("UNDEFINED"));
    });
    target.setFileName(QFileInfo(path).completeBaseName());
    target.setDestinationURL(url);

    // The choice is kept now, whatever the publishing below writes.
    const bool remembered = rememberSavePanelChoice(path);
    QString m = publish(changelog, target, messages).messages;
    target.objectWillChange.send();
    reportUnremembered(remembered, m);
    return m;
}

std::optional<QString> Publisher::addDestination(Changelog &changelog, const TemplatePtr &templ, FileChooser &chooser,
                                                 const QString &messages) const
{
    if (!templ)
        return std::nullopt;
    const ConfigPtr config = changelog.config();
    ChooserRequest request = destinationRequest(tr("Select the location and name for the variant to be published."),
                                                fileBaseName(config->changelogTitle()),
                                                startFolderOf(std::nullopt, changelog.documentURL()));
    request.allowedTypes = ContentType::saveDialogTypes(templ->type(), templ->fileType());

    const std::optional<QUrl> chosen = chooser.chooseSaveFile(request);
    if (!chosen || !chosen->isLocalFile() || chosen->toLocalFile().isEmpty())
        return std::nullopt;
    const QString path = QDir::cleanPath(chosen->toLocalFile());
    const QFileInfo info(path);

    auto target = std::make_shared<PublishTarget>(false, templ->id(), true, templ->type(), config->defaultLangLocale(),
                                                  QUrl::fromLocalFile(info.absolutePath()), info.completeBaseName());
    target->setDocumentURL(changelog.documentURL());
    QList<PublishTargetPtr> targets = config->targets();
    targets.append(target);
    config->setTargets(targets);
    target->setDestinationURL(QUrl::fromLocalFile(path));

    // The choice is kept now, whatever the publishing below writes.
    const bool remembered = rememberSavePanelChoice(path);
    QString m = publish(changelog, *target, messages).messages;
    emit changelog.contentChanged();
    reportUnremembered(remembered, m);
    return m;
}

} // namespace tq
