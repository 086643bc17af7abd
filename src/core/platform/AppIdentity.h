#pragma once

#include <QString>

namespace tq {

// The application's identity, kept in one place.
namespace AppIdentity {

// "Tallyquill".
QString name();
// Reverse-domain identifier; also the subsystem of every log line.
QString identifier();
// Integer build number set by the build (TQ_BUILD_NUMBER).
int buildNumber();
// Human-readable version, such as "1.0.0".
QString versionText();
// Content-type name of the document file: identifier + ".document-archiv".
QString documentContentType();
// Content-type name of published Markdown: identifier + ".markdown".
QString markdownContentType();
// File-name extension of documents, without the dot.
QString documentExtension();
// Address of the support pages (set by the build).
QString supportUrl();

} // namespace AppIdentity
} // namespace tq
