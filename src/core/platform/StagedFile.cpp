#include "StagedFile.h"

#include "FileAccess.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <fcntl.h>

namespace tq {

namespace {

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

QString renameProblem(int problem)
{
    return QCoreApplication::translate("tq::StagedFile", "The new file could not be put in place: %1")
        .arg(QString::fromLocal8Bit(std::strerror(problem)));
}

// Whether the file system does not do a kind of rename at all, rather than
// failing this one.
bool notDoneHere(int problem)
{
    return problem == EINVAL || problem == ENOSYS || problem == EOPNOTSUPP;
}

} // namespace

StagedFile::StagedFile(QString staging, QString destination, MayReplace mayReplace)
    : m_staging(std::move(staging)), m_destination(std::move(destination)), m_mayReplace(mayReplace)
{
}

StagedFile::StagedFile(StagedFile &&other) noexcept
    : m_staging(std::exchange(other.m_staging, QString())), m_destination(std::move(other.m_destination)),
      m_mayReplace(other.m_mayReplace)
{
}

StagedFile &StagedFile::operator=(StagedFile &&other) noexcept
{
    if (this != &other) {
        discard();
        m_staging = std::exchange(other.m_staging, QString());
        m_destination = std::move(other.m_destination);
        m_mayReplace = other.m_mayReplace;
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard()
{
    if (!m_staging.isEmpty())
        FileAccess::removePath(std::exchange(m_staging, QString()));
}

bool StagedFile::commit(QString *errorText, const BeforeRename &beforeRename)
{
    Q_ASSERT(!isNull() && m_mayReplace);
    const QByteArray staged = QFile::encodeName(m_staging);
    const QByteArray target = QFile::encodeName(m_destination);
    const auto rename = [&](Step step, const QByteArray &from, const QByteArray &to, unsigned flags) {
        if (beforeRename) {
            if (const int problem = beforeRename(step))
                return problem;
        }
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0 ? 0 : errno;
    };
    // A rename to where nothing stands; a plain one where the file system
    // cannot promise that.
    const auto move = [&](Step step, const QByteArray &from, const QByteArray &to) {
        const int problem = rename(step, from, to, RENAME_NOREPLACE);
        return notDoneHere(problem) ? rename(step, from, to, 0) : problem;
    };
    // Whether what stood at the destination may give way, asked once it is
    // out of the way under `path`. A check that throws refuses.
    const auto mayGo = [&](const QString &path) {
        try {
            return m_mayReplace(path, m_destination, errorText);
        } catch (...) {
            return false;
        }
    };
    const auto fail = [&](int problem) {
        if (problem != 0)
            setError(errorText, renameProblem(problem));
        discard();
        return false;
    };

    // Where nothing stands at the destination (or the staged file is gone):
    // the new file moves in; none when something came there meanwhile.
    const auto moveIn = [&]() -> std::optional<bool> {
        const int problem = move(Step::Move, staged, target);
        if (problem == EEXIST)
            return std::nullopt;
        if (problem != 0)
            return fail(problem);
        m_staging.clear();
        return true;
    };

    // Something may come to the destination between two renames: it is
    // looked at again, a few times.
    for (int tries = 0; tries < 3; ++tries) {
        int problem = rename(Step::Exchange, staged, target, RENAME_EXCHANGE);
        if (problem == 0) {
            // The new file is in place; what stood there has the hidden name.
            if (mayGo(m_staging)) {
                discard();
                return true;
            }
            if (rename(Step::PutBack, staged, target, RENAME_EXCHANGE) != 0)
                m_staging.clear(); // not ours to remove
            return fail(0);
        }
        if (problem == ENOENT) {
            if (const std::optional<bool> moved = moveIn())
                return *moved;
            continue;
        }
        if (!notDoneHere(problem))
            return fail(problem);

        // No trading of places here: what stands at the destination is set
        // aside while the new file moves in.
        const QString aside = FileAccess::stagingPath(m_destination, u"old");
        const QByteArray asideName = QFile::encodeName(aside);
        problem = rename(Step::SetAside, target, asideName, 0);
        if (problem == ENOENT) {
            if (const std::optional<bool> moved = moveIn())
                return *moved;
            continue;
        }
        if (problem != 0)
            return fail(problem);
        if (!mayGo(aside)) {
            // Kept under the hidden name when it cannot go back: not ours.
            move(Step::PutBack, asideName, target);
            return fail(0);
        }
        problem = move(Step::Move, staged, target);
        // What was set aside goes back; when something else stands there by
        // now, it goes, as it would have.
        if (problem != 0 && move(Step::PutBack, asideName, target) == 0)
            return fail(problem);
        FileAccess::removePath(aside);
        if (problem != 0)
            return fail(problem);
        m_staging.clear();
        return true;
    }
    return fail(EEXIST);
}

} // namespace tq
