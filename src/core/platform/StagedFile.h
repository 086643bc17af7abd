#pragma once

#include <QString>

#include <functional>

namespace tq {

// A new file or folder written in full under a hidden name beside the place
// it is for, waiting to take that place. Writing it is the long part and may
// run on any thread; commit() only renames, so files written side by side
// can be put in place one after the other in the order the caller chooses.
// Two of them that reach one place (through a linked folder, a bind mount,
// a name that differs only in case on a drive that ignores case) then leave
// the later one there, as writing them in turn would.
//
// Nothing hidden outlives it: a staged file that is not put in place is
// removed when the object goes, and what one replaces is removed once it is
// in place.
class StagedFile
{
public:
    // Whether what stands at `path` may give way to the new file; false with
    // a sentence for the user in `errorText` otherwise. `destination` is the
    // place as the sentence names it.
    using MayReplace = bool (*)(const QString &path, const QString &destination, QString *errorText);

    // The renames commit() makes, for tests: `BeforeRename` is called before
    // each, and an error number it returns in place of 0 fails that rename
    // with it, untried.
    enum class Step {
        Exchange, // the new file and what stands at the destination trade places
        Move,     // the new file goes where nothing stands
        SetAside, // what stands at the destination goes under a hidden name
        PutBack,  // what may not be replaced, or was set aside, goes back
    };
    using BeforeRename = std::function<int(Step)>;

    // Nothing staged.
    StagedFile() = default;
    // Takes over the file or folder at `staging`, beside `destination`.
    StagedFile(QString staging, QString destination, MayReplace mayReplace);
    StagedFile(StagedFile &&other) noexcept;
    StagedFile &operator=(StagedFile &&other) noexcept;
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    ~StagedFile();

    bool isNull() const { return m_staging.isEmpty(); }
    // The hidden name the new file has until it is in place.
    const QString &stagingPath() const { return m_staging; }

    // Puts the new file in place of what stands at the destination now, if
    // `mayReplace` lets that give way. The two trade places in one step where
    // the file system can, so a reader always finds the old file or the whole
    // new one; elsewhere the old one is set aside first and put back when the
    // new one cannot take its place (or, when something else took the place
    // meanwhile, removed, as the new file would have replaced it). True when
    // the new file is in place. Afterwards, whatever the result, neither the
    // staged file nor what it replaced is left under a hidden name, but for
    // something that may not be replaced and cannot go back (another program
    // took its place meanwhile): that is never removed. Commits once; the
    // object is null afterwards.
    bool commit(QString *errorText = nullptr, const BeforeRename &beforeRename = {});

private:
    // Removes the staged file, if any.
    void discard();

    QString m_staging;
    QString m_destination;
    MayReplace m_mayReplace = nullptr;
};

} // namespace tq
