#pragma once

#include <functional>
#include <set>
#include <utility>

#include <QString>

namespace kelvane::io {

/**
 * What a format leaves out of a file, told once per kind however often it occurs: a document
 * with a thousand texts gets one line about text. Each kind is one message.
 */
class LeftOut
{
public:
    explicit LeftOut(std::function<void(const QString&)> warn) : warn(std::move(warn)) {}

    /// Passes message on the first time it is given.
    void tell(const QString& message)
    {
        if ( warn && told.insert(message).second )
            warn(message);
    }

private:
    std::function<void(const QString&)> warn;
    std::set<QString> told;
};

} // namespace kelvane::io
