#pragma once

// The ban list: one painted row per ban (model/view, no widget per row). A row shows a red block avatar,
// the banned user's name, the kind of ban (permanent in red, temporary in orange, with its end when the
// backend sent one), the reason when there is one, who banned and when, and a green "Unblock" text button at
// the trailing end; a row without a user id has no button. objectName "banList".

#include "presentation/bloc/chat_admin/chat_ban_entry.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>

namespace moxil {

class BanListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setBans(QList<ChatBanEntry> bans);
    const ChatBanEntry &entry(int row) const { return m_bans.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row's texts as shown.
    static QString displayName(const ChatBanEntry &entry);
    static QString kindText(const ChatBanEntry &entry);
    // "By: name · date", or empty when neither is known.
    static QString originText(const ChatBanEntry &entry);

private:
    QList<ChatBanEntry> m_bans;
};

class BanListView : public QListView {
    Q_OBJECT

public:
    explicit BanListView(QWidget *parent = nullptr);

    BanListModel *banModel() const { return m_model; }
    // Where the row's unblock button is drawn (viewport coordinates); empty for a row without one.
    QRect unblockRect(int row) const;

signals:
    void unblockRequested(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    BanListModel *m_model;
};

} // namespace moxil
