#pragma once

// The debounced search field above the chat list: a search glyph in front, a clear button at the end while
// the field holds text, rounded outline. Each edit restarts the debounce; when it ends the trimmed text is
// handed on. The clear button empties the field and hands on an empty text at once.

#include "presentation/bloc/chats/debouncer.h"

#include <QWidget>

#include <memory>

class QAction;
class QLineEdit;

namespace moxil {

class UniversalSearchBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 300;

    explicit UniversalSearchBar(int debounceMs = kDebounceMs, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    bool hasText() const { return m_hasText; }
    // For tests: a clock they advance themselves.
    void setClock(std::shared_ptr<DebounceClock> clock) { m_debouncer.setClock(std::move(clock)); }
    void clear();

signals:
    void queryChanged(const QString &query);

private:
    void onEdited(const QString &text);

    QLineEdit *m_field;
    QAction *m_clear;
    Debouncer m_debouncer;
    bool m_hasText = false;
};

} // namespace moxil
