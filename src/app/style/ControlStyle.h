#pragma once

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>

namespace tq {

class FocusRing;

// The application's widget style: Fusion, with an outline around every
// control whose edge would otherwise not stand out from the window (check
// boxes, radio buttons, buttons, text fields, spin boxes and combo boxes).
// The outline contrasts at least 3:1 with the window colour of the control's
// palette, in either appearance.
//
// It also gives every control a name for assistive technology: a button,
// field or slider without an accessible name or text of its own is named by
// the words of its tooltip (without the keyboard shortcut).
//
// Menu items marked with MenuButtonStyling get its padding and colour.
//
// The widget with the keyboard focus gets a ring (FocusRing) that stands out
// at least 3:1 from the window around it and from the control's own face,
// Return and Enter press a focused button (ButtonKeys), and a control that
// gets the keyboard is scrolled into view (FocusInView).
class ControlStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ControlStyle();

    // The contrast ratio of two colours as WCAG defines it (1 to 21).
    static double contrast(const QColor &a, const QColor &b);
    // The outline drawn around controls on this palette's window colour.
    static QColor outlineColor(const QPalette &palette);

    // The colour of the focus ring on this palette: the highlight colour,
    // moved towards the text colour just far enough to stand out 3:1 from
    // the window, the field and the button colours.
    static QColor focusRingColor(const QPalette &palette);

    // The name a control without one is given: its tooltip's words.
    static QString nameFromToolTip(const QString &toolTip);

    ~ControlStyle() override;

    void polish(QWidget *widget) override;
    void polish(QApplication *application) override;
    void unpolish(QApplication *application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    QPointer<FocusRing> m_focusRing;
};

} // namespace tq
