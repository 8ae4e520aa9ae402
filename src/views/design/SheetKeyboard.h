#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// What one button is among its sheet's answers, set where the button is declared.
class SheetAnswerAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Closes the sheet without doing anything: Cancel, or OK on a notice.
    Q_PROPERTY(bool declines READ declines WRITE setDeclines NOTIFY traitsChanged)
    // The sheet's main action, which Return gives.
    Q_PROPERTY(bool isDefault READ isDefault WRITE setIsDefault NOTIFY traitsChanged)
public:
    explicit SheetAnswerAttached(QObject* button);

    bool declines() const { return declines_; }
    void setDeclines(bool declines);
    bool isDefault() const { return isDefault_; }
    void setIsDefault(bool isDefault);

Q_SIGNALS:
    void traitsChanged();

private:
    // Tells the keyboards of the sheets around the button that their answers changed.
    void answersChanged();

    bool declines_ = false;
    bool isDefault_ = false;
};

// Makes a button one of its sheet's answers: `SheetAnswer.isDefault: true`
// on the main action, `SheetAnswer.declines: true` on the one that declines.
class SheetAnswer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to the answers of a sheet")
    QML_ATTACHED(tarnova::SheetAnswerAttached)
public:
    static SheetAnswerAttached* qmlAttachedProperties(QObject* object);
};

// The keyboard of a modal sheet, as desktop dialogs have it: as the sheet
// shows, the focus goes to the answer `sheetOpeningFocus` picks (marked as
// Tab marks it, so that its ring shows), and Return answers with the
// focused button, else with that answer. When the focused answer goes (a
// sheet that moves on to its next step), the focus goes to the new step's
// answer, or to the sheet itself when the step has none; a control that Tab
// or a click chose keeps it while it shows. Tab visits the answers in the
// order they show, left to right, whatever order they are declared in. As
// the sheet closes, the focus goes back to the control that had it before,
// or, when that one went meanwhile, to the `FocusKeeper` of its group.
// Escape is the sheet's own to handle. GUI thread only.
class SheetKeyboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The focus scope that holds the sheet's content.
    Q_PROPERTY(QQuickItem* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
public:
    explicit SheetKeyboard(QObject* parent = nullptr);
    ~SheetKeyboard() override;

    QQuickItem* sheet() const { return sheet_; }
    void setSheet(QQuickItem* sheet);

    // The answers the sheet shows now, in the order of its items.
    QList<QQuickItem*> shownAnswers() const;
    // The answer that takes the focus as the sheet opens; null for none.
    QQuickItem* openingAnswer() const;

    // Gives the focus to the opening answer, or to the sheet itself without one.
    Q_INVOKABLE void focusOpeningAnswer();
    // Answers with the focused button, else with the opening answer;
    // whether anything answered.
    Q_INVOKABLE bool answerReturn();

    // The answers of the sheets around `button` changed.
    static void answersChanged(const QQuickItem& button);

    // The item that Tab (forward) or Backtab gives the focus to from
    // `focused` in the sheet, the answers taken in the order they show.
    QQuickItem* nextInTabOrder(QQuickItem& focused, bool forward) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void sheetChanged();

private:
    enum class Refocus { always, unlessOnAControl };

    void schedule(Refocus refocus);
    void refocus();
    bool focusIsOnAControlInside() const;
    void followWindow(QQuickWindow* window);
    void focusChanged();
    void giveFocusBack();

    QPointer<QQuickItem> sheet_;
    QPointer<QQuickWindow> window_;
    // The control outside the sheet that had the focus last.
    QPointer<QQuickItem> lastOutside_;
    // That control and the items around it, innermost first, as the sheet opened.
    QList<QPointer<QQuickItem>> returnTo_;
    QPointer<QQuickWindow> returnWindow_;
    bool scheduled_ = false;
    Refocus pending_ = Refocus::unlessOnAControl;
};

} // namespace tarnova
