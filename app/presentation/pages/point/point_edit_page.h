#pragma once

// The owner's editor of a point: emoji and colour with a live pin, name, description, tags, working hours,
// contacts, auto-renewal, the point's username with its recently given-up names, the estimated monthly
// renewal, and deletion. Open it with pushPointPage (pushed_page.h); it closes with the updated Point
// (QVariant::fromValue(point)) after a save, with the text "deleted" after a deletion, and with nothing on
// the back step.
//
// The page makes its own REST client and PointEditBloc. Save, delete and restore are disabled while they run;
// a failed save keeps everything typed and goes to the shared dialogs (insufficient funds, unverified
// e-mail) or a red bar.
//
// Object names: "pointEditPage", "pointEditBack", "pointEditDelete", "pointEditPreview", "pointEditEmojiGrid",
// "pointEditColors", "pointEditName", "pointEditNameError", "pointEditDescription", "pointEditHours",
// "pointEditPhoneSwitch", "pointEditPhone", "pointEditWebsiteSwitch", "pointEditWebsite",
// "pointEditAutoRenew", "pointEditUsername", "pointEditUsernameChange", "pointEditHistory" (rows
// "pointEditHistoryRow" with "pointEditRestore" buttons), "pointEditCost", "pointEditSave".

#include "domain/entities/point.h"
#include "presentation/bloc/point_edit/point_edit_bloc.h"
#include "presentation/pages/point/point_form_fields.h"
#include "presentation/widgets/keep_translated.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace moxil {

class ApiDataSource;
class EmojiGridWidget;
class PaletteColorPicker;
class PointMarkerWidget;
class PointPageBar;
class ProgressIndicator;

class PointEditPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int nameLimit = 50;
    static constexpr int descriptionLimit = 2000;

    // With a REST client of its own.
    explicit PointEditPage(Point point, QWidget *parent = nullptr);
    PointEditPage(Point point, std::shared_ptr<ApiDataSource> api, QWidget *parent = nullptr);
    ~PointEditPage() override;

    PointEditBloc *bloc() const { return m_bloc; }
    PointEditDraft draft() const;
    QString emoji() const { return m_emoji; }
    QColor color() const { return m_color; }

    void save();
    void confirmDelete();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildForm();
    void retranslate();
    void render();
    void rebuildHistory();
    void updateCost();
    void onSaveFailed(const QString &text);

    std::shared_ptr<ApiDataSource> m_api;
    PointEditBloc *m_bloc = nullptr;
    QString m_emoji;
    QColor m_color;
    QList<UsernameHistoryEntry> m_shownHistory;

    PointPageBar *m_bar = nullptr;
    QToolButton *m_delete = nullptr;
    PointMarkerWidget *m_preview = nullptr;
    QList<QPair<QLabel *, CatalogueText>> m_headers;
    EmojiGridWidget *m_emojiGrid = nullptr;
    PaletteColorPicker *m_colors = nullptr;
    PointFormFields m_fields;
    QLabel *m_tagsLimit = nullptr;
    QLabel *m_phoneLabel = nullptr;
    QLabel *m_websiteLabel = nullptr;
    QLabel *m_autoRenewLabel = nullptr;
    QLabel *m_autoRenewNote = nullptr;
    QLineEdit *m_username = nullptr;
    QPushButton *m_usernameChange = nullptr;
    QWidget *m_history = nullptr;
    QVBoxLayout *m_historyLayout = nullptr;
    QWidget *m_costBox = nullptr;
    QLabel *m_cost = nullptr;
    QPushButton *m_save = nullptr;
    ProgressIndicator *m_saveSpinner = nullptr;
};

} // namespace moxil
