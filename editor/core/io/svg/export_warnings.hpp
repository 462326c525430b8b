#pragma once

#include <functional>
#include <set>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

namespace kelvane::io::svg {

/**
 * What a vector export leaves out of its file, told to the user: each kind once per export,
 * naming the first element it was met in. A kind is a text translated in the "QObject"
 * context, "%s" standing for the element.
 */
class ExportWarnings
{
public:
    explicit ExportWarnings(std::function<void(const QString&)> sink = {}) : sink(std::move(sink))
    {}

    void warn(const char* text, const QString& subject) const
    {
        if ( !sink || !given.insert(QByteArray(text)).second )
            return;
        sink(QCoreApplication::translate("QObject", text).replace(QLatin1String("%s"), subject));
    }

private:
    std::function<void(const QString&)> sink;
    mutable std::set<QByteArray> given;
};

} // namespace kelvane::io::svg
