// The type capsule of a change row is drawn once per look and then copied:
// each label must still show its own type, colours and font.

#include "releases/TypeLabelView.h"

#include <QFont>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

using namespace tq;

namespace {

QImage shown(TypeLabelView &label)
{
    return label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(TypeLabelView, EachLookIsDrawnForItsOwnTypeColoursAndFont)
{
    struct Look {
        const char *what;
        QString name, color, emoji;
        QColor text;
        int pointSize;
    };
    const Look looks[] = {
        {"feature", QStringLiteral("Feature"), QStringLiteral("OV_Indigo"), QStringLiteral("✨"), Qt::black, 12},
        {"fixed", QStringLiteral("Fixed"), QStringLiteral("OV_Malachite"), QStringLiteral("🐞"), Qt::black, 12},
        {"a type name of another language", QStringLiteral("Neu"), QStringLiteral("OV_Indigo"), QStringLiteral("✨"),
         Qt::black, 12},
        {"another outline colour", QStringLiteral("Feature"), QStringLiteral("KL_RedOrange"), QStringLiteral("✨"),
         Qt::black, 12},
        {"another emoji", QStringLiteral("Feature"), QStringLiteral("OV_Indigo"), QStringLiteral("❌"), Qt::black, 12},
        {"the other appearance's text", QStringLiteral("Feature"), QStringLiteral("OV_Indigo"), QStringLiteral("✨"),
         Qt::white, 12},
        {"a larger font", QStringLiteral("Feature"), QStringLiteral("OV_Indigo"), QStringLiteral("✨"), Qt::black, 15},
    };
    auto show = [](TypeLabelView &label, const Look &look) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, look.text);
        label.setPalette(palette);
        QFont font = label.font();
        font.setPointSize(look.pointSize);
        label.setFont(font);
        label.setType(look.name, look.color, look.emoji);
        return shown(label);
    };
    // Two labels on the same look draw alike; each other look differently.
    QList<QImage> images;
    for (const Look &look : looks) {
        SCOPED_TRACE(look.what);
        TypeLabelView first;
        TypeLabelView second;
        const QImage image = show(first, look);
        EXPECT_EQ(show(second, look), image);
        for (const QImage &other : std::as_const(images))
            EXPECT_NE(image, other);
        images.append(image);
    }
    // A label that changes its type back shows its first look again.
    TypeLabelView label;
    const QImage feature = show(label, looks[0]);
    EXPECT_NE(show(label, looks[1]), feature);
    EXPECT_EQ(show(label, looks[0]), feature);
}

} // namespace
