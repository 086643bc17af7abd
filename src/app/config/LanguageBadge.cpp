#include "LanguageBadge.h"

#include "model/Languages.h"
#include "style/ColorRegistry.h"

#include <QEvent>

namespace tq {

LanguageBadge::LanguageBadge(const QString &code, QWidget *parent) : PlateLabel(code, parent)
{
    setObjectName(QStringLiteral("The-translation-text"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContentsMargins(2, 0, 2, 0);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
    setCode(code);
    updateStyle();
}

void LanguageBadge::setCode(const QString &code)
{
    setText(code);
    const QString name = languageDisplayName(code).value_or(QString());
    setToolTip(name);
    setAccessibleName(name.isEmpty() ? code : name);
}

void LanguageBadge::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    updateStyle();
}

void LanguageBadge::changeEvent(QEvent *event)
{
    PlateLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateStyle();
}

void LanguageBadge::updateStyle()
{
    // Black on the gold plate reads in both appearances; a row being edited
    // dims the plate instead of the text.
    QColor plate = ColorRegistry::color(QStringLiteral("OV_Gold"));
    if (m_muted)
        plate = plate.lighter(125);
    setPlate(plate, ColorRegistry::color(QStringLiteral("OV_Black")));
}

} // namespace tq
