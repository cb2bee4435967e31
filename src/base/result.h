// Small result types: a value, or a failure carrying a message (a key and
// its arguments) whose kind says what went wrong.
#pragma once

#include "base/message.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

class [[nodiscard]] Status
{
public:
    Status() = default; // a success
    static Status success() { return {}; }
    static Status failure(Message message) { return Status(std::move(message)); }

    bool ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // The reason in English (for logs and tests); windows and the command
    // line render message() in their own language.
    QString error() const { return messages::render(m_message, MessageLanguage::English); }
    const Message &message() const { return m_message; }
    // Notice for a success.
    MessageKind kind() const { return ok() ? MessageKind::Notice : m_message.kind(); }

private:
    explicit Status(Message message)
        : m_message(std::move(message))
    {
        if (m_message.isEmpty())
            m_message = Message(msg::Text, QString());
    }
    Message m_message;
};

// What a command that succeeded did: a distinct answer where "nothing
// changed" matters, so that it is never mixed up with a failure.
enum class Outcome : bool { Unchanged, Changed };

template<typename T>
class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
        , m_status(Status::success())
    {
    }
    static Result failure(Message message) { return Result(Status::failure(std::move(message))); }
    // The failure of another step, carried on with its message.
    static Result failure(Status status)
    {
        if (status.ok())
            status = Status::failure(Message(msg::Text, QString()));
        return Result(std::move(status));
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value of a success; asking a failure for its value stops the
    // program (it is a programming error, never undefined behaviour).
    const T &value() const
    {
        requireValue();
        return *m_value;
    }
    T &value()
    {
        requireValue();
        return *m_value;
    }
    T take()
    {
        requireValue();
        return std::move(*m_value);
    }
    QString error() const { return m_status.error(); }
    const Message &message() const { return m_status.message(); }
    MessageKind kind() const { return m_status.kind(); }
    // The outcome without the value.
    const Status &status() const { return m_status; }

private:
    explicit Result(Status failed)
        : m_status(std::move(failed))
    {
    }
    void requireValue() const
    {
        if (!m_value.has_value()) {
            std::fprintf(stderr, "Result::value() of a failure: %s\n",
                         qPrintable(m_status.error()));
            std::abort();
        }
    }
    std::optional<T> m_value;
    Status m_status = Status::success();
};
