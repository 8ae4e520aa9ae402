/*
 * Builds the text of the quit question from a snapshot of the running work and records the user's
 * answer. refresh() calls the work function, turns the result into lines and announces a new text
 * only when those lines differ. The same lines decide whether the question may answer itself: once
 * told to, it quits as soon as they are empty.
 */
#include "QuitQuestion.h"

#include "TarnovaCommands.h"

#include "maintenance/DiskUsageScan.h"
#include "support/Localizable.h"

namespace tarnova {
namespace {

// The clean-up's command line as a user would type it.
QString brewCommand(DiskCategoryID category)
{
    return QStringLiteral("brew ") + cleanCommandArguments(category).value_or(QStringList()).join(u' ');
}

QString cleaningLine(DiskCategoryID category)
{
    switch (category) {
    case DiskCategoryID::cache:
        return localized(QStringLiteral("quit.running.cache"));
    case DiskCategoryID::oldVersions:
        return localized(QStringLiteral("quit.running.oldVersions"), {brewCommand(category)});
    case DiskCategoryID::orphans:
        return localized(QStringLiteral("quit.running.orphans"), {brewCommand(category)});
    case DiskCategoryID::imageCache:
        return localized(QStringLiteral("quit.running.imageCache"));
    // Gives an empty line, which runningWorkLines() leaves out.
    case DiskCategoryID::apps:
        break;
    }
    return QString();
}

} // namespace

QStringList runningWorkLines(const RunningWork& work)
{
    QStringList lines;
    if (work.caskStatus) {
        QString status = *work.caskStatus;
        // The status bar's trailing ellipsis says "going on"; a list item needs none.
        if (status.endsWith(QChar(0x2026)))
            status.chop(1);
        lines.append(status);
    }
    if (work.casksWaiting)
        lines.append(localized(QStringLiteral("quit.running.casksWaiting")));
    for (const DiskCategoryID category : work.cleaning)
        if (const QString line = cleaningLine(category); !line.isEmpty())
            lines.append(line);
    if (work.doctorRunning)
        lines.append(localized(QStringLiteral("quit.running.doctor")));
    if (work.diskScanning)
        lines.append(localized(QStringLiteral("quit.running.diskScan")));
    // Has to stay last: it looks at whether any line above has already accounted for the `brew`
    // run.
    if (work.brewRuns && lines.isEmpty())
        lines.append(localized(QStringLiteral("quit.running.brew")));
    return lines;
}

QuitQuestion::QuitQuestion(std::function<RunningWork()> work, QObject* parent)
    : QObject(parent), work_(std::move(work))
{
    // Fills the text before anyone can read it. It cannot answer the question yet, as
    // quitOnceNothingRuns_ is still false.
    refresh();
}

QString QuitQuestion::title() const
{
    return localized(QStringLiteral("Quit Tarnova?"));
}

QString QuitQuestion::quitButtonTitle() const
{
    return localized(QStringLiteral("Quit Tarnova"));
}

QString QuitQuestion::keepRunningButtonTitle() const
{
    return localized(QStringLiteral("Keep Running"));
}

QString QuitQuestion::quitShortcut() const
{
    return MenuShortcuts::quit;
}

QString QuitQuestion::informativeText(const QStringList& lines)
{
    if (lines.isEmpty())
        return localized(QStringLiteral("quit.nothingRunning"));
    QString text = localized(QStringLiteral("quit.stillRunning"));
    // Each line becomes a bullet on its own row, and a blank row sets off the closing sentence.
    for (const QString& line : lines)
        text += QStringLiteral("\n• ") + line;
    return text + QStringLiteral("\n\n") + localized(QStringLiteral("quit.leavesRunning"));
}

void QuitQuestion::refresh()
{
    QStringList lines = runningWorkLines(work_ ? work_() : RunningWork{});
    // The second test matters on the first call: with nothing running, the new lines equal the
    // still empty lines_, and without it the text would never be filled.
    if (lines == lines_ && !informativeText_.isEmpty())
        return;
    // Both members are set before the signal, so that listeners read matching values, and before
    // quitIfNothingRuns(), which looks at lines_.
    lines_ = std::move(lines);
    informativeText_ = informativeText(lines_);
    Q_EMIT informativeTextChanged();
    quitIfNothingRuns();
}

void QuitQuestion::quitOnceNothingRuns()
{
    // The wish is kept, so a later refresh() that finds no work answers the question.
    quitOnceNothingRuns_ = true;
    quitIfNothingRuns();
}

void QuitQuestion::quitIfNothingRuns()
{
    if (quitOnceNothingRuns_ && lines_.isEmpty())
        quit();
}

void QuitQuestion::answer(bool quit)
{
    // Later answers are dropped, so answered() is emitted at most once; answer_ is set first so
    // that its listeners can read it.
    if (answer_)
        return;
    answer_ = quit;
    Q_EMIT answered();
}

} // namespace tarnova
