#pragma once

// Reading QR codes. `CodeScanner` is the small interface the scanner page talks to: a widget that shows what
// it looks at and reports the texts of the codes it finds. Pictures are decoded with ZXing; the camera
// implementation feeds it frames from Qt Multimedia, and tests feed it pictures (feedImage) with no camera.
// A machine without a camera gets a scanner that says so instead of a black page.

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace moxil {

// The texts of the QR codes in the picture, in the order found; empty when there is none.
QStringList decodeQrCodes(const QImage &image);

class CodeScanner : public QWidget {
    Q_OBJECT

public:
    explicit CodeScanner(QWidget *parent = nullptr);

    // Decodes one picture and reports what it holds (nothing when it holds no code).
    void feedImage(const QImage &image);
    // False when no picture source could be started; unavailableText() says why.
    virtual bool isAvailable() const { return true; }
    virtual QString unavailableText() const { return {}; }

    // The scanner the app uses: the camera's, or what a test installed.
    using Factory = std::function<CodeScanner *(QWidget *parent)>;
    static CodeScanner *create(QWidget *parent);
    static void setFactory(Factory factory); // empty restores the camera

signals:
    void codesDetected(const QStringList &codes);
};

} // namespace moxil
