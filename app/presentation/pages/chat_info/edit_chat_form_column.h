#pragma once

// The edit-chat form's column as its parts fill it: section titles, muted notes, the settings' switch rows and
// the lines between them. Each follows a theme switch, and each text's setter joins the page's list that
// runs on a language switch.

#include "presentation/widgets/keep_translated.h"

#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace moxil {

class ToggleSwitch;

// A muted text in the theme's secondary colour, following a theme switch.
void keepMuted(QWidget *widget, int pixels = 12);

class EditChatFormColumn {
public:
    EditChatFormColumn(QWidget *form, QVBoxLayout *column, std::vector<std::function<void()>> &texts);

    QWidget *form() const { return m_form; }
    QVBoxLayout *layout() const { return m_column; }

    QLabel *section(CatalogueText text, int below);
    QLabel *note(CatalogueText text, int below);
    ToggleSwitch *settingsTile(
        const QString &objectName, const QString &icon, CatalogueText title, CatalogueText subtitle, bool on);
    void divider();

private:
    QWidget *m_form;
    QVBoxLayout *m_column;
    std::vector<std::function<void()>> &m_texts;
};

} // namespace moxil
