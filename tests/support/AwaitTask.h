#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace tarnova::test {

// How a task ended: its value, or the exception it threw.
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;

    // The exception as E, when it is one.
    template <typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& exception) {
            return exception;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {
template <typename T>
QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
} // namespace detail

// Runs a task to its end in a nested event loop, so that servers, replies
// and timers of this thread keep working meanwhile.
template <typename T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(detail::captureOutcome(std::move(task)));
}

} // namespace tarnova::test
