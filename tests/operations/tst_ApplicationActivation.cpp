#include "operations/ApplicationActivation.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using namespace tarnova;

class tst_ApplicationActivation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsTheReturnToTheApplication();
};

void tst_ApplicationActivation::reportsTheReturnToTheApplication()
{
    SystemApplicationActivationNotifier notifier;
    QSignalSpy activations(&notifier, &ApplicationActivationNotifying::applicationDidBecomeActive);

    // Where the platform keeps no application state of its own, Qt derives it
    // from the focus window: one that gains focus makes the application active.
    QWindow window;
    window.resize(40, 40);
    window.show();
    window.requestActivate();
    QTRY_COMPARE(activations.size(), 1);
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
}

QTEST_MAIN(tst_ApplicationActivation)
#include "tst_ApplicationActivation.moc"
