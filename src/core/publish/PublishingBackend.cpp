#include "PublishingBackend.h"

#include "richtext/RtfdPackage.h"

#include <QCoreApplication>

namespace tq {

PublishingBackend PublishingBackend::standard()
{
    PublishingBackend backend;
    backend.fillText = [](const QString &, const QString &, const Changelog &, int) {
        return FilledText{QString(), QCoreApplication::translate("Publisher", "The template engine is not available.")};
    };
    backend.fillRichText = [](const AttributedString &text, const QString &, const Changelog &, int) { return text; };
    backend.writeRtfdPackage = [](const AttributedString &text, const QString &path, QString *error) {
        return RtfdPackage::write(text, path, error);
    };
    return backend;
}

} // namespace tq
