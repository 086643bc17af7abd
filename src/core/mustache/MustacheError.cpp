#include "mustache/MustacheError.h"

namespace tq {

QString MustacheError::description() const
{
    QString text;
    switch (kind) {
    case Kind::ParseError:
        text = QStringLiteral("Parse error");
        break;
    case Kind::RenderError:
        text = QStringLiteral("Rendering error");
        break;
    case Kind::TemplateNotFound:
        break;
    }
    if (line > 0 && !text.isEmpty())
        text += QStringLiteral(" at line ") + QString::number(line);
    if (!message.isEmpty())
        text = text.isEmpty() ? message : text + QStringLiteral(": ") + message;
    if (!underlying.isEmpty())
        text += QStringLiteral(" (") + underlying + QLatin1Char(')');
    return text;
}

QString MustacheError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::TemplateNotFound:
        return QStringLiteral("templateNotFound");
    case Kind::ParseError:
        return QStringLiteral("parseError");
    case Kind::RenderError:
        return QStringLiteral("renderError");
    }
    return QString();
}

} // namespace tq
