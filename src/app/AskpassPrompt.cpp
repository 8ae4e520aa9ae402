#include "AskpassPrompt.h"

#include "support/Localizable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnova {

namespace {

QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The cask name comes from the command line: never read it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

} // namespace

AskpassPrompt::AskpassPrompt(const std::optional<QString>& caskName, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(messageText());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);

    QLabel* message = plainLabel(messageText(), QStringLiteral("message"), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    QLabel* informative = plainLabel(informativeText(caskName), QStringLiteral("informative"), this);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("password"));
    // Password mode already keeps the text off the clipboard, the selection
    // and drags; the hints keep input methods from learning or suggesting it.
    field_->setEchoMode(QLineEdit::Password);
    field_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                | Qt::ImhNoAutoUppercase);
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setDragEnabled(false);
    field_->setMinimumWidth(230);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* allow = buttons->addButton(localized(QStringLiteral("Allow")), QDialogButtonBox::AcceptRole);
    allow->setObjectName(QStringLiteral("allow"));
    allow->setDefault(true);
    QPushButton* cancel = buttons->addButton(localized(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(field_);
    layout->addWidget(buttons);

    // Typing goes into the field from the first key.
    field_->setFocus(Qt::OtherFocusReason);
}

QString AskpassPrompt::messageText()
{
    return localized(QStringLiteral("Tarnova needs administrator access"));
}

QString AskpassPrompt::informativeText(const std::optional<QString>& caskName)
{
    if (!caskName)
        return localized(QStringLiteral("This installer requires your login password."));
    return localized(QStringLiteral("The installer for “%@” requires your login password."), {*caskName});
}

QString AskpassPrompt::takePassword()
{
    QString password = field_->text();
    // setText, unlike clear, also drops the undo history with the typed
    // characters, and with it the field's share of the text.
    field_->setText(QString());
    return password;
}

} // namespace tarnova
