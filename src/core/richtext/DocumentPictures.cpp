/*
 * Prepares the pictures of an attributed string in three passes inside the constructor. The first
 * pass collects each distinct attachment that sits on an attachment character, keys it by its
 * bytes, numbers it by first showing and reads only its header for a size. The second pass marks
 * as placeholders the pictures whose own pixels would push the running total past the source
 * limit. The third decodes the rest with one shared scale factor that fits them into the pixel
 * budget, and fills the summary as each picture is decoded or replaced. picture() only looks up
 * the result.
 */
#include "richtext/DocumentPictures.h"

#include "platform/Logger.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace tq {

namespace {

constexpr char16_t kAttachmentChar = 0xFFFC;

// An invalid size counts as zero pixels, so a picture whose header gives no size never counts
// toward the source limit or toward `wanted`.
qint64 pixels(const QSize &size) { return size.isValid() ? qint64(size.width()) * size.height() : 0; }

QSize imageSize(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only enough of the data is read to learn the size; an invalid size comes back when the
    // reader cannot tell it.
    return reader.size();
}

QImage decode(const QByteArray &data, const QSize &scaledSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

QImage placeholderImage()
{
    // Built once, on first use, and shared by every placeholder: a 16-by-16 light grey square with
    // a darker one-pixel border.
    static const QImage image = [] {
        QImage grey(16, 16, QImage::Format_RGB32);
        grey.fill(QColor(0xC8, 0xC8, 0xC8));
        QPainter painter(&grey);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(0, 0, 15, 15);
        return grey;
    }();
    return image;
}

} // namespace

DocumentPictures::DocumentPictures(const AttributedString &text, qint64 pixelBudget, qint64 sourcePixelLimit)
{
    // The distinct pictures in order of first showing, with their own sizes
    // read from their headers (nothing decoded yet).
    QList<QByteArray> order;
    qint64 position = 0;
    for (const AttributeRun &run : text.runs()) {
        const qint64 start = position;
        position += run.length;
        // A run that carries an attachment but holds no attachment character is passed over, so
        // only pictures the text actually shows are kept.
        if (!run.attributes->attachment || !QStringView(text.text()).mid(start, run.length).contains(QChar(kAttachmentChar)))
            continue;
        const QByteArray &data = run.attributes->attachment->data;
        if (m_pictures.contains(data))
            continue;
        Picture picture;
        picture.number = int(order.size()) + 1;
        picture.naturalSize = imageSize(data);
        m_pictures.insert(data, picture);
        order.append(data);
    }

    // What may be decoded: pictures in order until their own pixels pass the
    // source limit, then all of those scaled alike into the budget.
    qint64 sourcePixels = 0;
    qint64 wanted = 0;
    for (const QByteArray &data : order) {
        Picture &picture = m_pictures[data];
        const qint64 own = pixels(picture.naturalSize);
        // A picture that does not fit is left out, but later ones are still tried. With a limit of
        // 100, pictures of 80, 30 and 20 pixels give 80 decoded, 30 as a placeholder and 20
        // decoded, since 80 + 20 is not past 100.
        if (sourcePixels + own > sourcePixelLimit) {
            picture.placeholder = true;
            continue;
        }
        sourcePixels += own;
        wanted += own;
    }
    // One factor for all pictures, applied to both sides, so pixels shrink by its square. A wanted
    // 64M pixels against a 32M budget gives sqrt(0.5), about 0.707, and a 4000x4000 picture is
    // then decoded at 2828x2828.
    const double factor = wanted > pixelBudget ? std::sqrt(double(pixelBudget) / double(wanted)) : 1.0;

    for (const QByteArray &data : order) {
        Picture &picture = m_pictures[data];
        if (!picture.placeholder) {
            QSize size;
            if (factor < 1.0 && picture.naturalSize.isValid()) {
                size = QSize(int(std::floor(picture.naturalSize.width() * factor)),
                             int(std::floor(picture.naturalSize.height() * factor)));
                // A picture so small that flooring makes a side zero becomes a placeholder instead
                // of an empty image.
                picture.placeholder = size.isEmpty();
            }
            if (!picture.placeholder) {
                picture.image = decode(data, size);
                // A picture whose header gave no size is held to what is left.
                const qint64 left = pixelBudget - m_summary.decodedPixels;
                // Sizeless pictures were not counted in `wanted`. Each one is therefore held to
                // the budget left by the pictures decoded before it in order.
                if (!picture.naturalSize.isValid() && pixels(picture.image.size()) > left) {
                    picture.image = QImage();
                    picture.placeholder = true;
                }
            }
            if (!picture.image.isNull()) {
                ++m_summary.decoded;
                m_summary.decodedPixels += pixels(picture.image.size());
                if (picture.naturalSize.isValid() && picture.image.size() != picture.naturalSize)
                    ++m_summary.scaledDown;
            }
        }
        if (picture.placeholder) {
            picture.image = placeholderImage();
            ++m_summary.placeholders;
        }
    }

    if (m_summary.scaledDown > 0)
        Logger::richText().info(QStringLiteral("Pictures scaled down to %1 of their %2 pixels to bound memory")
                                    .arg(m_summary.decodedPixels)
                                    .arg(wanted));
    if (m_summary.placeholders > 0)
        Logger::richText().info(
            QStringLiteral("%1 pictures shown as placeholders to bound memory").arg(m_summary.placeholders));
}

const DocumentPictures::Picture *DocumentPictures::picture(const QByteArray &data) const
{
    const auto it = m_pictures.constFind(data);
    // Points into the hash, which nothing changes after construction, so the pointer stays valid
    // for the object's lifetime.
    return it == m_pictures.cend() ? nullptr : &it.value();
}

} // namespace tq
