#include "ControlStyle.h"

#include "ButtonKeys.h"
#include "ColorRegistry.h"
#include "FocusInView.h"
#include "FocusRing.h"
#include "MenuButtonAccessible.h"
#include "MenuButtonStyling.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace tq {

namespace {

QColor mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

void outline(QPainter *painter, const QRectF &rect, const QPalette &palette, qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(ControlStyle::outlineColor(palette), 1));
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

} // namespace

ControlStyle::ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    MenuButtonAccessible::install();
}

ControlStyle::~ControlStyle() { delete m_focusRing.data(); }

double ControlStyle::contrast(const QColor &a, const QColor &b) { return ColorRegistry::contrast(a, b); }

QColor ControlStyle::outlineColor(const QPalette &palette)
{
    // From the window colour towards the text colour, as soft as it can be
    // while still standing out 3:1 (with a little to spare); on a coloured
    // window where the text colour does not stand out, towards black or white.
    const QColor window = palette.color(QPalette::Window);
    const QColor towards[] = {palette.color(QPalette::WindowText), QColor(Qt::black), QColor(Qt::white)};
    for (const QColor &end : towards) {
        for (double t = 0.3; t <= 1.0001; t += 0.05) {
            const QColor candidate = mix(window, end, t);
            if (contrast(candidate, window) >= 3.2)
                return candidate;
        }
    }
    return contrast(Qt::black, window) > contrast(Qt::white, window) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor ControlStyle::focusRingColor(const QPalette &palette)
{
    // The ring lies on the window and touches the control's face: a field's
    // base or a button's face.
    const QColor around[] = {palette.color(QPalette::Window), palette.color(QPalette::Base),
                             palette.color(QPalette::Button)};
    const auto weakest = [&around](const QColor &candidate) {
        double least = 21;
        for (const QColor &colour : around)
            least = std::min(least, contrast(candidate, colour));
        return least;
    };
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor towards[] = {palette.color(QPalette::WindowText), QColor(Qt::black), QColor(Qt::white)};
    for (const QColor &end : towards) {
        for (double t = 0; t <= 1.0001; t += 0.05) {
            const QColor candidate = mix(highlight, end, t);
            if (weakest(candidate) >= 3.2)
                return candidate;
        }
    }
    return palette.color(QPalette::WindowText);
}

QString ControlStyle::nameFromToolTip(const QString &toolTip)
{
    // "Show Releases  Ctrl+1" and "Show Releases\tCtrl+1" name "Show Releases".
    QString words = Qt::mightBeRichText(toolTip) ? QTextDocumentFragment::fromHtml(toolTip).toPlainText() : toolTip;
    const qsizetype cut = std::min(words.indexOf(QLatin1String("  ")) < 0 ? words.size() : words.indexOf(QLatin1String("  ")),
                                   words.indexOf(QLatin1Char('\t')) < 0 ? words.size() : words.indexOf(QLatin1Char('\t')));
    words = words.left(cut).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    return words;
}

void ControlStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    MenuButtonAccessible::adopt(qobject_cast<QToolButton *>(widget));
    if (!widget || !widget->accessibleName().isEmpty())
        return;
    const bool interactive = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
                             || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSlider *>(widget);
    if (!interactive)
        return;
    if (const auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty())
        return;
    const QString name = nameFromToolTip(widget->toolTip());
    if (!name.isEmpty())
        widget->setAccessibleName(name);
}

void ControlStyle::polish(QApplication *application)
{
    QProxyStyle::polish(application);
    ButtonKeys::install();
    FocusInView::install();
    connect(application, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!m_focusRing)
            m_focusRing = new FocusRing;
        m_focusRing->follow(now);
    });
    if (QWidget *focus = QApplication::focusWidget()) {
        if (!m_focusRing)
            m_focusRing = new FocusRing;
        m_focusRing->follow(focus);
    }
}

void ControlStyle::unpolish(QApplication *application)
{
    disconnect(application, &QApplication::focusChanged, this, nullptr);
    ButtonKeys::uninstall();
    FocusInView::uninstall();
    delete m_focusRing.data();
    QProxyStyle::unpolish(application);
}

int ControlStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // The ring's room outside the focused widget. QFocusFrame asks without
    // naming itself; its option does.
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
        const QObject *asking = widget ? widget : option ? option->styleObject : nullptr;
        if (qobject_cast<const FocusRing *>(asking))
            return FocusRing::kMargin;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ControlStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    if (hint == SH_FocusFrame_AboveWidget)
        return 1;
    if (hint == SH_FocusFrame_Mask && option && qobject_cast<const FocusRing *>(widget)) {
        // Only the band of the ring covers anything; the widget stays as it is.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData)) {
            const int inset = FocusRing::kMargin;
            mask->region = QRegion(option->rect) - QRegion(option->rect.adjusted(inset, inset, -inset, -inset));
            return 1;
        }
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ControlStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == CE_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && MenuButtonStyling::styledAction(widget, *item)) {
            // The padding is part of the item: a selected item is
            // highlighted over it as well.
            QStyleOptionMenuItem padded = *item;
            if (item->state & State_Selected)
                painter->fillRect(item->rect, item->palette.brush(QPalette::Highlight));
            padded.rect.adjust(0, MenuButtonStyling::kTopPadding, 0, -MenuButtonStyling::kBottomPadding);
            const QColor primary = item->palette.color(QPalette::WindowText);
            padded.palette.setColor(QPalette::Text, primary);
            padded.palette.setColor(QPalette::ButtonText, primary);
            padded.palette.setColor(QPalette::WindowText, primary);
            QProxyStyle::drawControl(element, &padded, painter, widget);
            return;
        }
    }
    if (element != CE_FocusFrame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The ring takes the colours of the widget it goes around.
    const auto *frame = qobject_cast<const QFocusFrame *>(widget);
    const QPalette palette = frame && frame->widget() ? frame->widget()->palette() : option->palette;
    const qreal half = FocusRing::kWidth / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(focusRingColor(palette), FocusRing::kWidth));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(half, half, -half, -half), 4, 4);
    painter->restore();
}

QSize ControlStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && MenuButtonStyling::styledAction(widget, *item))
            result.rheight() += MenuButtonStyling::kTopPadding + MenuButtonStyling::kBottomPadding;
    }
    return result;
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    // The focus ring shows where the focus is; a second, fainter mark inside
    // the control would only blur it. Item views keep theirs on the current
    // row.
    if (element == PE_FrameFocusRect && !qobject_cast<const QAbstractItemView *>(widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    switch (element) {
    case PE_IndicatorCheckBox:
        outline(painter, option->rect, option->palette, 2);
        break;
    case PE_IndicatorRadioButton:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(outlineColor(option->palette), 1));
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        break;
    case PE_PanelButtonCommand:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            !button || !(button->features & QStyleOptionButton::Flat))
            outline(painter, option->rect, option->palette, 2);
        break;
    case PE_FrameLineEdit:
        outline(painter, option->rect, option->palette, 2);
        break;
    default:
        break;
    }
}

void ControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_SpinBox) {
        const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        if (!spin || spin->frame)
            outline(painter, option->rect, option->palette, 2);
    } else if (control == CC_ComboBox) {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (!combo || combo->frame)
            outline(painter, option->rect, option->palette, 2);
    }
}

} // namespace tq
