#pragma once

#include "richtext/AttributedString.h"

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
    // The same bytes handed to `device` as they are made: the text is cut
    // at paragraph ends into parts that are made side by side, each from the
    // styling at its start, and each part is written as soon as those
    // before it are, so that writing goes on while later parts are made and
    // a part's bytes go once written. Parts are at least `partLength` code
    // units long, ending at the first paragraph end that far past their
    // start (0: about two parts for each of the machine's threads). Only
    // reads `text`, which nothing may change meanwhile; the device is
    // written from one thread at a time, and the caller must not use it
    // until this returns. False when the device takes less than it is
    // given; nothing more is written then.
    static bool encode(QIODevice *device, const AttributedString &text,
                       Attachments attachments = Attachments::EmbeddedPictures, const QStringList &fileNames = {},
                       qsizetype partLength = 0);
};

} // namespace tq
