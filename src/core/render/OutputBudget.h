#pragma once

#include "model/ModelTypes.h"

#include <QtGlobal>

namespace tq {

// How long a filled text may grow before the filling stops with "Rendered
// text too large". An honest filling gives each shown release and change its
// texts and at most a few passes of the template's markup, so its output
// follows the size of what it fills. A document can list one object many
// times at almost no cost in its file (one change 100,000 times in a release
// listed 25 times), and only such a document outgrows the budget: objects
// count once however often they are listed.
class OutputBudget
{
public:
    OutputBudget() = delete;

    // What every filling may give, however small its document.
    static constexpr qint64 kFloor = 16'000'000;
    // How many times the size of what it fills a filling may give beyond
    // the floor.
    static constexpr qint64 kFactor = 4;

    // The budget of filling a template of `templateLength` characters with
    // `changelog` and at most `maxReleases` released releases: the floor plus
    // kFactor times the texts of the distinct releases and changes the
    // filling reaches (with their translations, tags and categories) and one
    // copy of the template per distinct release and change.
    static qint64 forFilling(const Changelog &changelog, qint64 maxReleases, qsizetype templateLength);
    // The same for filling one release.
    static qint64 forRelease(const Release &release, qsizetype templateLength);
};

} // namespace tq
