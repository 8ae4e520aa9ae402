#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

namespace tarnova {

// Turns the signals by which the system or a terminal asks the program to
// end into requests on the GUI thread, so that they take the way every other
// way of quitting takes, through the quit question, instead of ending the
// program on the spot with a `brew` run half done: SIGTERM (logout and
// shutdown, `kill`), SIGHUP (the terminal that started the program closed)
// and SIGINT (Ctrl+C there). A signal the program was started with ignored
// (as `nohup` leaves SIGHUP) stays ignored. One per process, made once the
// application object exists; the handlers it replaced come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static const QList<int>& handledSignals();

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be put in place; the signals then
    // keep what they did before.
    bool isInstalled() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // Once for the signals that arrived since the last request was
    // answered: a signal while the quit question is open is part of the
    // request that opened it.
    void terminationRequested(int signalNumber);

private:
    void readSignals();

    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // A request is being answered: signals until it is are part of it.
    bool requestPending_ = false;
};

} // namespace tarnova
