/*
 * Decodes QR codes from pictures with ZXing and picks the scanner implementation. The
 * implementation comes from a replaceable factory held in a function-local static. feedImage emits
 * only when at least one code was found. create uses the installed factory when one is set, and
 * the camera scanner otherwise.
 */
#include "presentation/widgets/qr/code_scanner.h"

#include "presentation/widgets/qr/camera_code_scanner.h"

// text() gives UTF-8 with this set (the library moves to it in its next release).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace moxil {

namespace {

CodeScanner::Factory &factory()
{
    static CodeScanner::Factory instance;
    return instance;
}

} // namespace

QStringList decodeQrCodes(const QImage &image)
{
    if (image.isNull())
        return {};
    // Eight-bit grey matches ZXing's Lum format at one byte per pixel. grey must outlive the view,
    // which points into its bits.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // Try-harder searches more thoroughly at the cost of time.
    hints.setTryHarder(true);
    QStringList texts;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        // Only results ZXing marks valid are kept.
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}

CodeScanner::CodeScanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("codeScanner"));
}

void CodeScanner::feedImage(const QImage &image)
{
    const QStringList codes = decodeQrCodes(image);
    if (!codes.isEmpty())
        emit codesDetected(codes);
}

CodeScanner *CodeScanner::create(QWidget *parent)
{
    // An empty std::function tests false, so clearing the factory brings back the camera scanner.
    if (factory())
        return factory()(parent);
    return new CameraCodeScanner(parent);
}

void CodeScanner::setFactory(Factory f)
{
    factory() = std::move(f);
}

} // namespace moxil
