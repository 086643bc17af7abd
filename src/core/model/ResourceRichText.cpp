#include "BuiltInTemplates.h"

#include "platform/Logger.h"

namespace tq {

AttributedString loadResourceRichText(const QString &name)
{
    Q_UNUSED(name)
    return AttributedString(QStringLiteral("No rftdTemplate.rtfd file found"));
}

} // namespace tq
