#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

class CaskListKeyboard;

// Keeps the keyboard focus with its cask when Grid and List trade places,
// or a window of another width lays the cards out in rows of another
// length: the control that had it goes with the cards or rows it was in,
// and the focus would fall to an unnamed container, with Tab starting over
// at the top of the window. It goes instead to the same control of the same
// cask in the new view (by what it is read out as), scrolled into view,
// else to that cask's first control, else to the first control of the view
// that shows. Casks are told apart by their items' `caskToken`. GUI thread only.
class ViewModeFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page whose cards or rows change with the view mode.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    // How many casks a row of the page's list holds.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // Makes the page list's card or row of a cask that has none yet.
    Q_PROPERTY(tarnova::CaskListKeyboard* listKeyboard READ listKeyboard WRITE setListKeyboard NOTIFY listKeyboardChanged)
public:
    explicit ViewModeFocus(QObject* parent = nullptr);

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    QString viewMode() const { return viewMode_; }
    void setViewMode(const QString& viewMode);
    int columns() const { return columns_; }
    void setColumns(int columns);
    CaskListKeyboard* listKeyboard() const { return listKeyboard_; }
    void setListKeyboard(CaskListKeyboard* listKeyboard);

    // Where the focus goes in `view` for the control last focused: `token`'s
    // control read out as `name`, else its first, else the first that shows.
    static QQuickItem* replacement(QQuickItem& view, const QString& token, const QString& name);

Q_SIGNALS:
    void viewChanged();
    void viewModeChanged();
    void columnsChanged();
    void listKeyboardChanged();

private:
    void followWindow(QQuickWindow* window);
    void focusChanged();
    // The cards or rows are being made anew: the focus is placed again once they are.
    void relayout();
    void restore();

    QPointer<QQuickItem> view_;
    QPointer<QQuickWindow> window_;
    QPointer<CaskListKeyboard> listKeyboard_;
    QString viewMode_;
    int columns_ = 0;
    // The cask of the control in the view that had the focus last, and the control's name.
    QString token_;
    QString name_;
    // The same, as they were when the view was laid out anew, for the focus to go back to.
    QString wantedToken_;
    QString wantedName_;
    bool scheduled_ = false;
};

} // namespace tarnova
