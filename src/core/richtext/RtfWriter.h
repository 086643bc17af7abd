#pragma once

#include "richtext/AttributedString.h"
#include "richtext/RtfBytes.h"

#include <QByteArray>
#include <QStringList>

class QIODevice;

namespace tq {

// Writes an attributed string as RTF that Cocoa, LibreOffice and Word read
// back with its text and styling (and that RtfReader reads back equal).
// Font, size, weight and slant are written for Latin, complex-script and
// East Asian text alike, right-to-left stretches are marked as such, and
// every run gets a size (12 pt when it has none).
class RtfWriter
{
public:
    enum class Attachments {
        // PNG and JPEG images become embedded pictures; other attachments are left out.
        EmbeddedPictures,
        // References to files of an RTFD package (\NeXTGraphic), named by `fileNames`.
        PackageFiles,
        // Every attachment embedded with its file name: our single-file form.
        Embedded,
    };

    // `fileNames` gives, for PackageFiles, the package file name of each
    // attachment character in text order.
    static QByteArray write(const AttributedString &text, Attachments attachments = Attachments::EmbeddedPictures,
                            const QStringList &fileNames = {});
    // The same bytes written to `device` as they are made, a piece at a
    // time, so that a long text's RTF is never held whole. False when the
    // device takes less than it is given; nothing more is written then.
    static bool write(QIODevice *device, const AttributedString &text,
                      Attachments attachments = Attachments::EmbeddedPictures, const QStringList &fileNames = {});

    // The same bytes made ahead of writing them, on several threads for a
    // long text: it is cut at paragraph ends into parts that are written
    // side by side, each from the styling at its start, and kept in order
    // (one piece each). Only reads `text`, which nothing may change
    // meanwhile; may run on any thread.
    static RtfBytes encode(const AttributedString &text, Attachments attachments = Attachments::EmbeddedPictures,
                           const QStringList &fileNames = {});
    // As above with parts of at least `partLength` code units: each ends at
    // the first paragraph end that many units past its start.
    static RtfBytes encode(const AttributedString &text, Attachments attachments, const QStringList &fileNames,
                           qsizetype partLength);
};

} // namespace tq
