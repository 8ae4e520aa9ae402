#include "SheetKeyboard.h"

#include "FocusInView.h"
#include "FocusKeeper.h"
#include "SheetButtonOrder.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QSet>
#include <QtQml/qqml.h>

#include <algorithm>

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

// Whether `first` reads before `second`: rows from the top, each from the left.
bool readsBefore(const QQuickItem* first, const QQuickItem* second)
{
    const QPointF a = first->mapToScene(QPointF(0, 0));
    const QPointF b = second->mapToScene(QPointF(0, 0));
    if (qAbs(a.y() - b.y()) >= std::min(first->height(), second->height()) / 2)
        return a.y() < b.y();
    return a.x() < b.x();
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
            if (!sheet_)
                return;
            if (sheet_->isVisible()) {
                // As the popup opens, before it takes the focus.
                returnWindow_ = sheet_->window();
                QQuickItem* from = returnWindow_ ? returnWindow_->activeFocusItem() : nullptr;
                if (!from || from == sheet_ || sheet_->isAncestorOf(from) || inOtherPopup(*from, *sheet_))
                    from = lastOutside_;
                returnTo_.clear();
                for (QQuickItem* item = from; item; item = item->parentItem())
                    returnTo_.append(item);
                schedule(Refocus::always);
            } else if (!returnTo_.isEmpty()) {
                // Once the popup around the sheet has closed and placed the focus as it does.
                QMetaObject::invokeMethod(this, &SheetKeyboard::giveFocusBack, Qt::QueuedConnection);
            }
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
    // As Tab gives it, so that the ring shows where Return goes; an answer
    // that has it already (given before its window was active) takes it anew.
    if (QQuickItem* answer = openingAnswer()) {
        if (answer->hasActiveFocus())
            sheet_->forceActiveFocus(Qt::OtherFocusReason);
        answer->forceActiveFocus(Qt::TabFocusReason);
        return;
    }
    // A step without answers (the installs running): the sheet holds the
    // keys itself, also from a control of the step before that went but
    // kept them, which the focus scopes around it would give them back to.
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    for (QQuickItem* item = focused; item && item != sheet_ && sheet_->isAncestorOf(item); item = item->parentItem())
        item->setFocus(false);
    if (!sheet_->hasActiveFocus() || (window_ && window_->activeFocusItem() != sheet_))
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
    if (!focused || focused == sheet_ || !sheet_ || !sheet_->isAncestorOf(focused))
        return false;
    // A list of the sheet holds the keys for its control scrolled out of sight.
    if (FocusInView::holdsKeys(*focused))
        return true;
    // A control of a step that went (a checkbox of the list once the
    // installs run) keeps the focus while hidden: it holds it for nothing.
    return focused->activeFocusOnTab() && focused->isVisible() && focused->isEnabled();
}

void SheetKeyboard::followWindow(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(window_, nullptr, this, nullptr);
    }
    window_ = window;
    if (!window_)
        return;
    window_->installEventFilter(this);
    connect(window_, &QQuickWindow::activeFocusItemChanged, this, &SheetKeyboard::focusChanged);
}

void SheetKeyboard::focusChanged()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (!sheet_ || !focused)
        return;
    if (focused != sheet_ && !sheet_->isAncestorOf(focused) && focused->activeFocusOnTab()
        && !inOtherPopup(*focused, *sheet_))
        lastOutside_ = focused;
    // The focused answer went (hidden, disabled or made anew) and left the
    // focus on the sheet or on the popup around it: the next answer takes it.
    // Focus that moved elsewhere on purpose (another sheet) stays there.
    if (sheet_->isVisible() && (focused == sheet_ || focused->isAncestorOf(sheet_)))
        schedule(Refocus::unlessOnAControl);
}

void SheetKeyboard::giveFocusBack()
{
    const QList<QPointer<QQuickItem>> lineage = std::exchange(returnTo_, {});
    // The popup left the window as it closed; the window is the one it was shown in.
    QQuickWindow* window = std::exchange(returnWindow_, nullptr);
    if (!window || !sheet_ || sheet_->isVisible())
        return;
    // Another sheet or a menu opened as this one closed: it keeps the focus.
    const QQuickItem* focused = window->activeFocusItem();
    if (focused && inOtherPopup(*focused, *sheet_))
        return;
    for (const QPointer<QQuickItem>& item : lineage) {
        if (!item || !item->isVisible() || item->window() != window)
            continue;
        if (item == lineage.first() && item->isEnabled() && item->activeFocusOnTab())
            item->forceActiveFocus(Qt::OtherFocusReason);
        else if (FocusKeeper* keeper = FocusKeeper::around(*item))
            keeper->take();
        return;
    }
}

QQuickItem* SheetKeyboard::nextInTabOrder(QQuickItem& focused, bool forward) const
{
    // The window's own order, once round from the sheet's first stop.
    QList<QQuickItem*> chain;
    QSet<QQuickItem*> seen;
    for (QQuickItem* next = sheet_ ? sheet_->nextItemInFocusChain(true) : &focused;
         next && !seen.contains(next) && chain.size() < 1000; next = next->nextItemInFocusChain(true)) {
        chain.append(next);
        seen.insert(next);
    }
    if (!seen.contains(&focused))
        return nullptr;
    // The answers keep the places they take in it, in the order they show.
    QList<QQuickItem*> answers;
    for (QQuickItem* answer : shownAnswers()) {
        if (seen.contains(answer))
            answers.append(answer);
    }
    std::stable_sort(answers.begin(), answers.end(), readsBefore);
    qsizetype next = 0;
    for (QQuickItem*& item : chain) {
        if (answers.contains(item))
            item = answers.at(next++);
    }
    const qsizetype at = chain.indexOf(&focused);
    return chain.at((at + (forward ? 1 : chain.size() - 1)) % chain.size());
}

bool SheetKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::KeyPress || !sheet_ || !sheet_->isVisible())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    QQuickItem* focused = window_->activeFocusItem();
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !focused || !sheet_->isAncestorOf(focused))
        return QObject::eventFilter(watched, event);
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    QQuickItem* target = nextInTabOrder(*focused, forward);
    // Where the window's own order agrees, it moves the focus itself.
    if (!target || target == focused || target == focused->nextItemInFocusChain(forward))
        return QObject::eventFilter(watched, event);
    target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace tarnova
