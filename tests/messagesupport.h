// Checks of keyed messages: a failure is judged by its key and arguments,
// wherever in its chain of reasons the key stands.
#pragma once

#include "base/message.h"

#include <string>

namespace testsupport {

// Whether message has key, itself or in any reason nested in its arguments.
inline bool mentions(const Message &message, msg::Key key)
{
    if (message.key() == key)
        return true;
    for (const MessageArg &a : message.args()) {
        if (a.isMessage() && mentions(*a.message(), key))
            return true;
    }
    return false;
}

// The message in English, for a failing check's output.
inline std::string english(const Message &message)
{
    return messages::render(message, MessageLanguage::English).toStdString();
}

// Report lines in English, one a line, for a failing check's output.
inline std::string english(const QList<Message> &lines)
{
    std::string out;
    for (const Message &m : lines)
        out += english(m) + '\n';
    return out;
}

} // namespace testsupport
