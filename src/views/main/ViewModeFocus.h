#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Keeps the keyboard focus with its cask when Grid and List trade places:
// the control that had it goes with the cards or rows it was in, and the
// focus would fall to an unnamed container, with Tab starting over at the
// top of the window. It goes instead to the same control of the same cask
// in the new view (by what it is read out as), else to that cask's first
// control, else to the first control of the view that shows. Casks are told
// apart by their items' `caskToken`. GUI thread only.
class ViewModeFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page whose cards or rows change with the view mode.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
public:
    explicit ViewModeFocus(QObject* parent = nullptr);

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    QString viewMode() const { return viewMode_; }
    void setViewMode(const QString& viewMode);

    // Where the focus goes in `view` for the control last focused: `token`'s
    // control read out as `name`, else its first, else the first that shows.
    static QQuickItem* replacement(QQuickItem& view, const QString& token, const QString& name);

Q_SIGNALS:
    void viewChanged();
    void viewModeChanged();

private:
    void followWindow(QQuickWindow* window);
    void focusChanged();
    void restore();

    QPointer<QQuickItem> view_;
    QPointer<QQuickWindow> window_;
    QString viewMode_;
    // The cask of the control in the view that had the focus last, and the control's name.
    QString token_;
    QString name_;
    bool scheduled_ = false;
};

} // namespace tarnova
