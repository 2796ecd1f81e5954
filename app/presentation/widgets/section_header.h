#pragma once

// The grey title above each group of an editor's form (point editor, profile editor, chat appearance):
// size 14, semi-bold, in the theme's secondary text colour. The owner sets the text (and sets it again in
// its own retranslate()).

#include <QLabel>

namespace moxil {

class SectionHeader : public QLabel {
    Q_OBJECT

public:
    explicit SectionHeader(const QString &title = {}, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();
};

} // namespace moxil
