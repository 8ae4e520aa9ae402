#include "SheetKeyboard.h"

#include "SheetButtonOrder.h"

#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace tarnova {

namespace {

// The keyboards of the sheets that exist; one per sheet, a handful at most.
QList<SheetKeyboard*>& keyboards()
{
    static QList<SheetKeyboard*> all;
    return all;
}

const SheetAnswerAttached* answerOf(const QQuickItem& item)
{
    return qobject_cast<const SheetAnswerAttached*>(qmlAttachedPropertiesObject<SheetAnswer>(&item, false));
}

void collectShownAnswers(QQuickItem& item, QList<QQuickItem*>& answers)
{
    if (!item.isVisible())
        return;
    if (answerOf(item))
        answers.append(&item);
    for (QQuickItem* child : item.childItems())
        collectShownAnswers(*child, answers);
}

// A button that a press acts with, as opposed to one that a press ticks.
bool isPushButton(const QQuickItem& item)
{
    return item.inherits("QQuickAbstractButton") && !item.property("checkable").toBool();
}

} // namespace

SheetAnswerAttached::SheetAnswerAttached(QObject* button) : QObject(button)
{
    if (auto* item = qobject_cast<QQuickItem*>(button)) {
        connect(item, &QQuickItem::visibleChanged, this, &SheetAnswerAttached::answersChanged);
        connect(item, &QQuickItem::enabledChanged, this, &SheetAnswerAttached::answersChanged);
    }
    connect(this, &SheetAnswerAttached::traitsChanged, this, &SheetAnswerAttached::answersChanged);
}

void SheetAnswerAttached::setDeclines(bool declines)
{
    if (declines_ == declines)
        return;
    declines_ = declines;
    Q_EMIT traitsChanged();
}

void SheetAnswerAttached::setIsDefault(bool isDefault)
{
    if (isDefault_ == isDefault)
        return;
    isDefault_ = isDefault;
    Q_EMIT traitsChanged();
}

void SheetAnswerAttached::answersChanged()
{
    if (const auto* item = qobject_cast<const QQuickItem*>(parent()))
        SheetKeyboard::answersChanged(*item);
}

SheetAnswerAttached* SheetAnswer::qmlAttachedProperties(QObject* object)
{
    return new SheetAnswerAttached(object);
}

SheetKeyboard::SheetKeyboard(QObject* parent) : QObject(parent)
{
    keyboards().append(this);
}

SheetKeyboard::~SheetKeyboard()
{
    keyboards().removeOne(this);
}

void SheetKeyboard::setSheet(QQuickItem* sheet)
{
    if (sheet_ == sheet)
        return;
    if (sheet_)
        disconnect(sheet_, nullptr, this, nullptr);
    sheet_ = sheet;
    followWindow(sheet_ ? sheet_->window() : nullptr);
    if (sheet_) {
        connect(sheet_, &QQuickItem::visibleChanged, this, [this] {
            if (sheet_ && sheet_->isVisible())
                schedule(Refocus::always);
        });
        connect(sheet_, &QQuickItem::windowChanged, this, &SheetKeyboard::followWindow);
        if (sheet_->isVisible())
            schedule(Refocus::always);
    }
    Q_EMIT sheetChanged();
}

QList<QQuickItem*> SheetKeyboard::shownAnswers() const
{
    QList<QQuickItem*> answers;
    if (sheet_)
        collectShownAnswers(*sheet_, answers);
    return answers;
}

QQuickItem* SheetKeyboard::openingAnswer() const
{
    const QList<QQuickItem*> answers = shownAnswers();
    QList<SheetButtonTraits> traits;
    for (const QQuickItem* answer : answers) {
        const SheetAnswerAttached* marks = answerOf(*answer);
        traits.append({marks->declines(), marks->isDefault(), answer->isEnabled()});
    }
    const int index = sheetOpeningFocus(traits);
    return index >= 0 ? answers.at(index) : nullptr;
}

void SheetKeyboard::focusOpeningAnswer()
{
    if (!sheet_ || !sheet_->isVisible())
        return;
    // As Tab gives it, so that the ring shows where Return goes.
    if (QQuickItem* answer = openingAnswer())
        answer->forceActiveFocus(Qt::TabFocusReason);
    else if (!sheet_->hasActiveFocus())
        sheet_->forceActiveFocus(Qt::OtherFocusReason);
}

bool SheetKeyboard::answerReturn()
{
    if (!sheet_ || !sheet_->window())
        return false;
    QQuickItem* focused = sheet_->window()->activeFocusItem();
    QQuickItem* answer = focused && sheet_->isAncestorOf(focused) && isPushButton(*focused) && focused->isEnabled()
                             ? focused
                             : openingAnswer();
    if (!answer)
        return false;
    // As a click ends: the button's own handler answers.
    QMetaObject::invokeMethod(answer, "clicked");
    return true;
}

void SheetKeyboard::answersChanged(const QQuickItem& button)
{
    for (SheetKeyboard* keyboard : std::as_const(keyboards())) {
        if (keyboard->sheet_ && keyboard->sheet_->isAncestorOf(&button))
            keyboard->schedule(Refocus::unlessOnAControl);
    }
}

void SheetKeyboard::schedule(Refocus refocus)
{
    if (refocus == Refocus::always)
        pending_ = Refocus::always;
    if (scheduled_)
        return;
    scheduled_ = true;
    // Once the items that show with the sheet, or with its next step, are made and laid out.
    QMetaObject::invokeMethod(this, &SheetKeyboard::refocus, Qt::QueuedConnection);
}

void SheetKeyboard::refocus()
{
    const Refocus refocus = pending_;
    scheduled_ = false;
    pending_ = Refocus::unlessOnAControl;
    if (refocus == Refocus::unlessOnAControl && focusIsOnAControlInside())
        return;
    focusOpeningAnswer();
}

bool SheetKeyboard::focusIsOnAControlInside() const
{
    const QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    return focused && focused != sheet_ && sheet_ && sheet_->isAncestorOf(focused) && focused->activeFocusOnTab();
}

void SheetKeyboard::followWindow(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (!window_)
        return;
    // The focused answer went (hidden, disabled or made anew) and left the
    // focus on the sheet or on the popup around it: the next answer takes it.
    // Focus that moved elsewhere on purpose (another sheet) stays there.
    connect(window_, &QQuickWindow::activeFocusItemChanged, this, [this] {
        const QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
        if (sheet_ && sheet_->isVisible() && focused && (focused == sheet_ || focused->isAncestorOf(sheet_)))
            schedule(Refocus::unlessOnAControl);
    });
}

} // namespace tarnova
