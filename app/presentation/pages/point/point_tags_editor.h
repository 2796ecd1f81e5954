#pragma once

// The tags part of the point forms: one chip per tag (with a remove button) in a wrapping row, and while
// there are fewer than five tags an input with an add button. Enter or the add button runs the tag rule
// (presentation/bloc/point_edit/point_edit_rules.h): a new tag is appended and the input cleared; a
// duplicate leaves the input as typed. Object names: "tagInput", "tagAddButton", "tagChip" (its "tag"
// property holds the text), "tagChipRemove".

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace moxil {

class FlowBox;

class PointTagsEditor : public QWidget {
    Q_OBJECT

public:
    explicit PointTagsEditor(QStringList tags = {}, QWidget *parent = nullptr);

    const QStringList &tags() const { return m_tags; }
    QLineEdit *input() const { return m_input; }
    // Runs the tag rule on `text` (the input's own submit and add button use it).
    void addTag(const QString &text);
    void removeTag(const QString &tag);

signals:
    void tagsChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void rebuildChips();

    QStringList m_tags;
    FlowBox *m_chips;
    QWidget *m_inputRow;
    QLineEdit *m_input;
    QToolButton *m_add;
};

} // namespace moxil
