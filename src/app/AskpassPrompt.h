#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

namespace tarnova {

// The administrator-password prompt of askpass mode: a small window above
// the others with the request, a password field and the buttons "Allow"
// and "Cancel". Return allows; Escape and closing the window cancel.
class AskpassPrompt final : public QDialog {
    Q_OBJECT
public:
    explicit AskpassPrompt(const std::optional<QString>& caskName, QWidget* parent = nullptr);

    static QString messageText();
    // The sentence under the message, naming the cask when there is one.
    static QString informativeText(const std::optional<QString>& caskName);

    // Moves the typed password out and leaves the field, and its undo
    // history, empty; the caller is then the only holder of the text.
    QString takePassword();

private:
    QLineEdit* field_ = nullptr;
};

} // namespace tarnova
