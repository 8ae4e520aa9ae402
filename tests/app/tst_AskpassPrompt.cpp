/*
 * Drives a real AskpassPrompt with simulated keys and clicks, and checks its wording, its
 * controls, each way of ending it and how it gives up the password. The tests find the labels,
 * buttons and field by object name, so those names are part of what the dialog must keep. Tests
 * that type or check the focus first show the dialog, activate it and wait until its window is
 * active, because keyboard focus is settled only then. takePassword() comes last, since it leaves
 * the field empty.
 */
#include "app/AskpassPrompt.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

// Lets the data table carry the optional itself, so that no name and an empty name stay different
// rows.
Q_DECLARE_METATYPE(std::optional<QString>)

class tst_AskpassPrompt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesTheCaskAsPlainText_data();
    void namesTheCaskAsPlainText();
    void controls();
    void keysAndButtonsEndIt_data();
    void keysAndButtonsEndIt();
    void passwordStaysInTheField();
};

void tst_AskpassPrompt::namesTheCaskAsPlainText_data()
{
    QTest::addColumn<std::optional<QString>>("caskName");
    QTest::addColumn<QString>("informative");

    QTest::newRow("named") << std::optional<QString>("keka")
                           << QStringLiteral("The installer for “keka” requires your login password.");
    QTest::newRow("unnamed") << std::optional<QString>()
                             << QStringLiteral("This installer requires your login password.");
    // An empty name is still a name: the quotes stay with nothing between them. Only a missing
    // value selects "This installer".
    QTest::newRow("empty name") << std::optional<QString>("")
                                << QStringLiteral("The installer for “” requires your login password.");
    // A name that looks like a command-line option is shown like any other.
    QTest::newRow("the marker option as name") << std::optional<QString>("--askpass-cancel-marker")
                                               << QStringLiteral("The installer for “--askpass-cancel-marker” requires "
                                                                 "your login password.");
    // Has to come out character for character: the tags are not interpreted and "%@" is not taken
    // as a placeholder.
    QTest::newRow("markup") << std::optional<QString>("<b>x</b>%@")
                            << QStringLiteral("The installer for “<b>x</b>%@” requires your login password.");
}

void tst_AskpassPrompt::namesTheCaskAsPlainText()
{
    QFETCH(std::optional<QString>, caskName);
    QFETCH(QString, informative);

    AskpassPrompt prompt(caskName);
    const auto* message = prompt.findChild<QLabel*>(QStringLiteral("message"));
    const auto* sentence = prompt.findChild<QLabel*>(QStringLiteral("informative"));
    QVERIFY(message && sentence);
    QCOMPARE(message->text(), QStringLiteral("Tarnova needs administrator access"));
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Tarnova needs administrator access"));
    QCOMPARE(sentence->text(), informative);
    // text() returns the same string whatever the format is, so the comparison above would not
    // notice tags being rendered. A label left on automatic detection could treat such a name as
    // rich text.
    QCOMPARE(sentence->textFormat(), Qt::PlainText);
    QCOMPARE(message->textFormat(), Qt::PlainText);
}

void tst_AskpassPrompt::controls()
{
    AskpassPrompt prompt(QStringLiteral("keka"));
    QVERIFY(prompt.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(prompt.isModal());

    const auto* box = prompt.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    const QList<QAbstractButton*> buttons = box->buttons();
    QCOMPARE(buttons.size(), 2);
    const auto* allow = prompt.findChild<QPushButton*>(QStringLiteral("allow"));
    const auto* cancel = prompt.findChild<QPushButton*>(QStringLiteral("cancel"));
    QVERIFY(allow && cancel);
    QCOMPARE(allow->text(), QStringLiteral("Allow"));
    // The cast is there only because buttonRole() takes a non-const pointer; nothing is changed
    // through it.
    QCOMPARE(box->buttonRole(const_cast<QPushButton*>(allow)), QDialogButtonBox::AcceptRole);
    // The default button is the one Return presses, which the "Return" row below relies on.
    QVERIFY(allow->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(box->buttonRole(const_cast<QPushButton*>(cancel)), QDialogButtonBox::RejectRole);

    auto* field = prompt.findChild<QLineEdit*>(QStringLiteral("password"));
    QVERIFY(field);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    const Qt::InputMethodHints hints = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                       | Qt::ImhNoAutoUppercase;
    // Masking first lets the field carry further hints; the check fails only if one of these four
    // is absent.
    QCOMPARE(field->inputMethodHints() & hints, hints);
    // The field's own menu would offer edit commands for the password.
    QCOMPARE(field->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(field->width() >= 230);

    // Typing goes into the field from the first key.
    prompt.show();
    prompt.activateWindow();
    // focusWidget() gives null while no window of the application has the focus, so the check
    // below has to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    QCOMPARE(QApplication::focusWidget(), field);
}

void tst_AskpassPrompt::keysAndButtonsEndIt_data()
{
    // Names a key, "close", or else the object name of the button to click. That is why the last
    // two rows are in lower case: "allow" and "cancel" go straight to findChild().
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    QTest::newRow("Return") << "Return" << int(QDialog::Accepted);
    QTest::newRow("Enter") << "Enter" << int(QDialog::Accepted);
    QTest::newRow("Escape") << "Escape" << int(QDialog::Rejected);
    QTest::newRow("closing the window") << "close" << int(QDialog::Rejected);
    QTest::newRow("Allow") << "allow" << int(QDialog::Accepted);
    QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
}

void tst_AskpassPrompt::keysAndButtonsEndIt()
{
    QFETCH(QString, action);
    QFETCH(int, result);

    AskpassPrompt prompt(std::nullopt);
    // Has to be connected before the dialog can end, or the signal would be missed.
    QSignalSpy finished(&prompt, &QDialog::finished);
    // open() returns at once, where exec() would block here before any key could be sent.
    prompt.open();
    prompt.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    auto* field = prompt.findChild<QLineEdit*>(QStringLiteral("password"));

    // Keys are sent to the field, where the focus is while typing, so they also show that the line
    // edit lets them through to the dialog. Enter carries the keypad modifier, as the key on the
    // number pad does.
    if (action == QLatin1String("Return"))
        QTest::keyClick(field, Qt::Key_Return);
    else if (action == QLatin1String("Enter"))
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    else if (action == QLatin1String("Escape"))
        QTest::keyClick(field, Qt::Key_Escape);
    else if (action == QLatin1String("close"))
        prompt.close();
    else
        QTest::mouseClick(prompt.findChild<QPushButton*>(action), Qt::LeftButton);

    // Exactly one signal: Return, for example, must not end the dialog once through the field and
    // again through the default button.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), result);
    QVERIFY(!prompt.isVisible());
}

void tst_AskpassPrompt::passwordStaysInTheField()
{
    AskpassPrompt prompt(QStringLiteral("keka"));
    prompt.show();
    prompt.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    auto* field = prompt.findChild<QLineEdit*>(QStringLiteral("password"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text to start from: if a copy below got through, this would be replaced.
    clipboard->setText(QStringLiteral("before"));

    QTest::keyClicks(field, QStringLiteral("s3cret"));
    // On platforms with a separate mouse selection, selecting alone can publish the text there;
    // that is why the selection is checked below as well.
    field->selectAll();
    field->copy();
    // Tries the shortcut as well as the direct call above, as the two reach the field by different
    // routes.
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    if (clipboard->supportsSelection())
        QVERIFY(clipboard->text(QClipboard::Selection) != QStringLiteral("s3cret"));
    // One mask character for each of the six typed, none of them the typed letter.
    QCOMPARE(field->displayText().size(), 6);
    QVERIFY(!field->displayText().contains(u's'));

    QString password = prompt.takePassword();
    QCOMPARE(password, QStringLiteral("s3cret"));
    // Only a sole holder can overwrite the characters in place.
    QVERIFY(password.isDetached());
    QCOMPARE(field->text(), QString());
    // Nothing to bring the typed characters back.
    QVERIFY(!field->isUndoAvailable());
    // Called even though undo reports nothing available, to show that the text really stays gone.
    field->undo();
    QCOMPARE(field->text(), QString());
}

// Widgets, focus and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(tst_AskpassPrompt)
#include "tst_AskpassPrompt.moc"
