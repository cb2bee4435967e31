// Small result types: a value or the message text to show the user.
#pragma once

#include <QString>
#include <optional>
#include <utility>

// Outcome of an action that yields no value. The attribute makes the compiler warn when a caller
// drops it unchecked.
struct [[nodiscard]] Status
{
    bool ok = true;
    QString error;

    static Status success() { return {}; }
    static Status failure(QString message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

// Success means that m_value is set; error() is empty then.
template<typename T>
class [[nodiscard]] Result
{
public:
    // Not explicit, so that a function can simply return the value.
    Result(T value)
        : m_value(std::move(value))
    {
    }
    static Result failure(QString message)
    {
        Result r;
        r.m_error = std::move(message);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only after ok(): reading an empty optional is undefined.
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    // Moves the value out, yet ok() stays true, so call it once.
    T take() { return std::move(*m_value); }
    const QString &error() const { return m_error; }
    // The outcome without the value.
    Status status() const { return ok() ? Status::success() : Status::failure(m_error); }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
};
