/*
 * Turns text into a QR module grid with libqrencode and paints it as black squares on white.
 * encodeQr builds a QrMatrix that paintQr draws into any box of any painter, and qrImage chains
 * the two onto an RGB32 picture. QrCodeWidget encodes again only when its text changes, then
 * paints the cached matrix on each paint event, or plain white when there is none.
 */
#include "presentation/widgets/qr/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>

namespace moxil {

std::optional<QrMatrix> encodeQr(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // An empty text returns none before the library is called, so a cleared widget paints white.
    if (utf8.isEmpty())
        return std::nullopt;
    // Version 0 lets the library pick the smallest version; 8-bit mode keeps any text as its bytes.
    QRcode *code = QRcode_encodeData(
        int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, QR_ECLEVEL_M);
    // When the library returns no code, for instance for data beyond its largest version, the
    // result is none rather than a matrix.
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    // libqrencode keeps one byte per module, row by row, with the lowest bit set for dark; the
    // other bits carry flags that are dropped here. A width of 21 fills 441 entries.
    for (std::size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    // The matrix owns its own vector, so the library's code is freed before returning.
    QRcode_free(code);
    return matrix;
}

void paintQr(QPainter &painter, const QRectF &box, const QrMatrix &matrix, qreal margin)
{
    painter.save();
    painter.fillRect(box, Qt::white);
    const QRectF area = box.adjusted(margin, margin, -margin, -margin);
    // A margin that uses up the whole box leaves only the white fill.
    if (matrix.size > 0 && area.width() > 0) {
        // The module size is the shorter side divided evenly, not rounded: a 200-pixel area with
        // 25 modules gives 8.0, and a non-square area keeps the code square and centred.
        const qreal module = std::min(area.width(), area.height()) / matrix.size;
        const QPointF origin(
            area.center().x() - module * matrix.size / 2, area.center().y() - module * matrix.size / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int y = 0; y < matrix.size; ++y) {
            for (int x = 0; x < matrix.size; ++x) {
                if (!matrix.at(x, y))
                    continue;
                // Edges rounded to whole pixels so neighbouring modules leave no hairline gaps.
                const QPointF topLeft(std::floor(origin.x() + x * module), std::floor(origin.y() + y * module));
                const QPointF bottomRight(
                    std::floor(origin.x() + (x + 1) * module), std::floor(origin.y() + (y + 1) * module));
                // Both corners are floored the same way, so a module's right edge equals the next
                // module's left edge: with module 8.4 from origin 10, column 1 spans 18 to 26.
                painter.drawRect(QRectF(topLeft, bottomRight));
            }
        }
    }
    painter.restore();
}

QImage qrImage(const QString &text, int pixels, int margin)
{
    const auto matrix = encodeQr(text);
    // A size of zero or less gives a null QImage, the same result as a text that cannot be
    // encoded.
    if (!matrix || pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintQr(painter, QRectF(0, 0, pixels, pixels), *matrix, margin);
    return image;
}

QrCodeWidget::QrCodeWidget(QWidget *parent, int side)
    : QWidget(parent)
    , m_side(side)
{
    // The widget is a fixed square of `side`, and sizeHint reports the same.
    setFixedSize(side, side);
}

void QrCodeWidget::setText(const QString &text)
{
    // The same text again skips both encoding and repaint.
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = encodeQr(text);
    update();
}

QSize QrCodeWidget::sizeHint() const
{
    return { m_side, m_side };
}

void QrCodeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_matrix)
        paintQr(painter, QRectF(rect()), *m_matrix, 10);
    else
        painter.fillRect(rect(), Qt::white);
}

} // namespace moxil
