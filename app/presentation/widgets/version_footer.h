#pragma once

// The version label at the end of the profile page: "v" and the build's version, grey, 12 px, centred, with
// 8 px of space above and below.

#include <QLabel>

namespace moxil {

class VersionFooter : public QLabel {
    Q_OBJECT

public:
    explicit VersionFooter(QWidget *parent = nullptr);

    // "v" followed by the project version this program was built from, e.g. "v1.0.2".
    static QString versionText();
};

} // namespace moxil
