#pragma once

// QR codes drawn from libqrencode: error-correction level M, the smallest version that holds the text, dark
// square modules on white with a quiet margin.

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace moxil {

struct QrMatrix {
    int size = 0; // modules per side
    std::vector<bool> dark; // row by row

    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// None for an empty text or one too long for any version.
std::optional<QrMatrix> encodeQr(const QString &text);
// White `box` with the code centred in it, `margin` logical pixels from the edges.
void paintQr(QPainter &painter, const QRectF &box, const QrMatrix &matrix, qreal margin);
// The code as a square picture `pixels` wide; a null image when the text cannot be encoded.
QImage qrImage(const QString &text, int pixels, int margin = 10);

class QrCodeWidget : public QWidget {
    Q_OBJECT

public:
    explicit QrCodeWidget(QWidget *parent = nullptr, int side = 220);
    void setText(const QString &text);
    QString text() const { return m_text; }
    bool hasCode() const { return m_matrix.has_value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<QrMatrix> m_matrix;
    int m_side;
};

} // namespace moxil
