#pragma once

// The reputation gauge: an arc of 240 degrees from the lower left over the top to straight below the
// centre, with zones, the value arc, ticks and a needle at the score (limited to 0..200), and in front the
// score as received in its colour with the verbal grade under it. The needle runs from just outside the two
// texts to the arc, so it never crosses them. A fixed square of `size`.

#include <QWidget>

namespace moxil {

class ReputationMeter : public QWidget {
    Q_OBJECT

public:
    ReputationMeter(int score, double size, QWidget *parent = nullptr);

    void setScore(int score);
    int score() const { return m_score; }
    QString gradeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_score;
    double m_size;
};

} // namespace moxil
