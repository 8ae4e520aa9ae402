#pragma once

#include "maintenance/DiskCategoryID.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tarnova {

// The work of this process under way as the user asks to quit.
struct RunningWork {
    // The status bar's line about the casks being worked on.
    std::optional<QString> caskStatus;
    // Casks wait for their turn (or update all goes on) beyond that line.
    bool casksWaiting = false;
    bool doctorRunning = false;
    bool diskScanning = false;
    // Clean-ups under way, in the disk card's order.
    QList<DiskCategoryID> cleaning;
    // A `brew` run of this process holds or awaits the turn.
    bool brewRuns = false;

    bool operator==(const RunningWork&) const = default;
};

// One line per piece of work, in words for the user; a `brew` run that no
// other line accounts for gets a line of its own. Empty: nothing runs.
QStringList runningWorkLines(const RunningWork& work);

// The quit question while it is open: its texts, which follow the work as it
// changes (once nothing runs any more, it says so), and the answer. Each
// way of closing it (a button, Escape, the window's close button, Ctrl+Q)
// ends in quit() or keepRunning(); the first answer counts. A question told
// to quit once nothing runs answers quit() by itself when the work ends.
// GUI thread only.
class QuitQuestion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Asked by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString informativeText READ informativeText NOTIFY informativeTextChanged)
    Q_PROPERTY(bool workRunning READ workRunning NOTIFY informativeTextChanged)
    Q_PROPERTY(QString quitButtonTitle READ quitButtonTitle CONSTANT)
    Q_PROPERTY(QString keepRunningButtonTitle READ keepRunningButtonTitle CONSTANT)
    Q_PROPERTY(QString quitShortcut READ quitShortcut CONSTANT)
public:
    // `work` is read now and at every refresh().
    explicit QuitQuestion(std::function<RunningWork()> work, QObject* parent = nullptr);

    QString title() const;
    QString informativeText() const { return informativeText_; }
    bool workRunning() const { return !lines_.isEmpty(); }
    QString quitButtonTitle() const;
    QString keepRunningButtonTitle() const;
    QString quitShortcut() const;

    // Reads the work again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void quit() { answer(true); }
    Q_INVOKABLE void keepRunning() { answer(false); }
    // From now on, nothing running answers quit(); at once if nothing runs.
    void quitOnceNothingRuns();
    // None until answered.
    std::optional<bool> answer() const { return answer_; }

    // The question's informative text for the given lines.
    static QString informativeText(const QStringList& lines);

Q_SIGNALS:
    void informativeTextChanged();
    void answered();

private:
    void answer(bool quit);
    void quitIfNothingRuns();

    std::function<RunningWork()> work_;
    QStringList lines_;
    QString informativeText_;
    std::optional<bool> answer_;
    bool quitOnceNothingRuns_ = false;
};

} // namespace tarnova
