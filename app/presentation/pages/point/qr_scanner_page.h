#pragma once

// The owner's scanner page: an app bar with the title and the code scanner below. The first code with a
// non-empty text closes the page with that text; every later detection is ignored. Leaving by the back
// step gives no result.

#include <QWidget>

class QLabel;

namespace moxil {

class CodeScanner;
class PointPageBar;

class QrScannerPage : public QWidget {
    Q_OBJECT

public:
    explicit QrScannerPage(const QString &title, QWidget *parent = nullptr);

    CodeScanner *scanner() const { return m_scanner; }
    bool isHandled() const { return m_handled; }

signals:
    // Emitted once with the accepted text, just before the page closes.
    void codeAccepted(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onCodes(const QStringList &codes);

    PointPageBar *m_bar;
    CodeScanner *m_scanner;
    QLabel *m_hint;
    bool m_handled = false;
};

} // namespace moxil
