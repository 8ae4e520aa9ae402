#pragma once

#include "views/design/FocusRegion.h"
#include "views/main/CaskListModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The keyboard's way through a page's list of cards or rows. The list
// makes rows only as they show and takes them back for reuse, so Qt's own
// Tab chain would visit them in the order they were made and never reach
// the rows not yet made. Here Tab and Backtab go through the casks in
// reading order (row by row, left to right), making and scrolling to the
// row that takes the focus, through the page's last cask (revealing more
// where there is more) before the focus leaves the list; Tab from before or
// after the list comes in at the first or last cask in view. Page Up and
// Page Down move a screenful of rows, Home and End to the first and last
// cask, keeping the focus on the same control of the card in the same
// column. A cask's control that goes from under the focus hands it to the
// cask now in its place, else the one before, else to `emptyPage`. As in
// every view that scrolls (FocusInView), a control that no longer shows
// whole leaves the keys with the list, which keeps the cask's place; so
// does one whose row the list takes back as it scrolls. The casks are told
// apart by their items' `caskToken` and `entryIndex`.
// GUI thread only.
class CaskListKeyboard : public QObject, public FocusRegion {
    Q_OBJECT
    QML_ELEMENT
    // The list view whose rows show `casks`.
    Q_PROPERTY(QQuickItem* list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(tarnova::CaskListModel* casks READ casks WRITE setCasks NOTIFY casksChanged)
    // Whether the page has casks past the list's end that it can reveal.
    Q_PROPERTY(bool canRevealMore READ canRevealMore WRITE setCanRevealMore NOTIFY canRevealMoreChanged)
    // Takes the focus when the last cask leaves the list.
    Q_PROPERTY(QQuickItem* emptyPage READ emptyPage WRITE setEmptyPage NOTIFY emptyPageChanged)
public:
    explicit CaskListKeyboard(QObject* parent = nullptr);

    QQuickItem* list() const { return regionItem(); }
    void setList(QQuickItem* list);
    CaskListModel* casks() const { return casks_; }
    void setCasks(CaskListModel* casks);
    bool canRevealMore() const { return canRevealMore_; }
    void setCanRevealMore(bool canRevealMore);
    QQuickItem* emptyPage() const { return emptyPage_; }
    void setEmptyPage(QQuickItem* emptyPage);

    // Makes the card or row of the cask `token` and scrolls the list to it;
    // whether the list holds it.
    bool showCask(const QString& token);
    // Whether the list itself holds the focus for a cask scrolled out of view.
    bool holdsParkedFocus() const;

    QQuickItem* step(QQuickItem& from, bool forward) override;
    QQuickItem* entry(QQuickItem& candidate, bool forward) override;
    QQuickItem* page(QQuickItem& focused, int key) override;
    QQuickItem* replacement(QQuickItem& departing) override;
    QQuickItem* keptControl(QQuickItem* remembered, bool make) override;

Q_SIGNALS:
    void listChanged();
    void casksChanged();
    void canRevealMoreChanged();
    void emptyPageChanged();
    // Tab or a paging key went past the last cask while the page has more.
    void revealMore();
    // End asks for the page's last cask while the page has more.
    void revealAll();

private:
    void followWindow(QQuickWindow* window);
    void focusChanged();
    int caskCount() const;
    int columns() const;
    // The card or row of the cask at `index`, made and scrolled into view if need be.
    QQuickItem* caskItem(int index);
    // The same where the list has made and shows it; null elsewhere.
    QQuickItem* madeCaskItem(int index) const;
    // The card or row of the cask at `index`, with `make` made and scrolled to where need be.
    QQuickItem* caskIn(int index, bool make) const;
    // The card or row that holds `item`; null outside one.
    QQuickItem* caskAround(const QQuickItem& item) const;
    // The list's row that holds `item`; null outside one.
    QQuickItem* rowAround(const QQuickItem& item) const;
    // Reveals more casks when `index` lies past the list's end and the page has more.
    void revealFor(int index);
    // The control of the cask at `index` at `place` among its controls, or the nearest one.
    QQuickItem* controlOf(int index, int place);
    // The focused control's row was taken back as the list scrolled.
    void focusedControlHidden();
    // Whether `control` hid because the list took its row back as it scrolled, its cask still in the list.
    bool scrolledAway(const QQuickItem& control) const;
    // Leaves the focus with the list itself, the cask's place kept.
    void parkFocus(QQuickItem& departing);
    // The index of the cask whose control had the focus last; -1 when it left the list.
    int rememberedCask() const;

    QPointer<CaskListModel> casks_;
    QPointer<QQuickItem> emptyPage_;
    QPointer<QQuickWindow> window_;
    bool canRevealMore_ = false;
    // The cask and the place among its controls of the list's control that had the focus last.
    int focusedCask_ = -1;
    int focusedPlace_ = 0;
    QString focusedToken_;
    // The control itself, followed while it has the focus.
    QPointer<QQuickItem> focusedControl_;
    QMetaObject::Connection focusedHidden_;
};

} // namespace tarnova
