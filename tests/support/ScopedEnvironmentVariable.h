/*
 * Saves a variable's state, changes it, and restores it on destruction, so nested objects for one
 * name must end in reverse order.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarnova::test {

// Sets or clears an environment variable for the life of the object.
class ScopedEnvironmentVariable {
public:
    // A variable set to empty text is saved as an empty value, not as unset.
    ScopedEnvironmentVariable(const char* name, const std::optional<QString>& value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedEnvironmentVariable()
    {
        if (saved_)
            qputenv(name_, *saved_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    // Not copied: the text must outlive the object, because the destructor uses it again.
    const char* name_;
    std::optional<QByteArray> saved_;
};

} // namespace tarnova::test
