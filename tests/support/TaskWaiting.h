#pragma once

#include <QEventLoop>
#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace tarnova::test {

namespace detail {

template<typename T>
QCoro::Task<> driveTask(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& error, bool& done,
                        QEventLoop& loop)
{
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> driveVoidTask(QCoro::Task<>& task, std::exception_ptr& error, bool& done, QEventLoop& loop)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

// Runs the event loop until the task completes; returns its value or
// rethrows what it threw (unlike QCoro::waitFor, which would wait forever).
template<typename T>
T waitForTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        detail::driveVoidTask(task, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        detail::driveTask(task, result, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// A caught exception as E, when it is one.
template <typename E>
std::optional<E> exceptionAs(const std::exception_ptr& error)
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

// How a task ended: its value, or the exception it threw.
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;

    template <typename E>
    std::optional<E> errorAs() const
    {
        return exceptionAs<E>(error);
    }
};

// Runs a task to its end like waitForTask, keeping a thrown exception in the
// outcome instead of rethrowing it.
template <typename T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value.emplace(waitForTask(std::move(task)));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// Runs a task without a value to its end; what it threw, or null.
inline std::exception_ptr awaitFailure(QCoro::Task<> task)
{
    try {
        waitForTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace tarnova::test
