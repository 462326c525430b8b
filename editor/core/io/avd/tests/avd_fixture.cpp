/*
 * Runs the drawable format for tests the way the application reaches it, through the registry, and
 * gathers what it reports. Opening and saving both pass through collect, which listens to the
 * format's messages just for the length of one call. Each result holds the success flag and the
 * messages together, so a test can check for silence as well as for failure.
 */
#include "avd_fixture.hpp"

#include <QBuffer>
#include <QFile>

#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::avd_test {

namespace {

io::ImportExport* format()
{
    return io::IoRegistry::instance().from_slug(QStringLiteral("avd"));
}

template <class Run>
QStringList collect(io::ImportExport* format, const Run& run)
{
    QStringList messages;
    // The lambda refers to the local list, so the connection must be cut before this function
    // returns.
    auto connection = QObject::connect(
        format, &io::ImportExport::message,
        [&messages](const QString& text, app::log::Severity severity) {
            // The severity indexes the letters: 0 gives I, 1 gives W and 2 gives E.
            messages.push_back(QString("IWE"[severity]) + QStringLiteral(": ") + text);
        });
    run();
    QObject::disconnect(connection);
    return messages;
}

} // namespace

model::Composition* Opened::comp() const
{
    return io::first_composition(document.get());
}

QStringList Opened::warnings() const
{
    QStringList out;
    for ( const QString& message : messages )
        if ( message.startsWith(QLatin1String("W: ")) )
            out.push_back(message.mid(3));
    // Drops the three characters of the "W: " prefix.
    return out;
}

Opened open_avd(const QByteArray& data, const QString& filename, const QVariantMap& settings)
{
    Opened out;
    out.document = std::make_unique<model::Document>();
    // QBuffer needs a byte array it may modify, and data is const.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    out.messages = collect(
        format(), [&] { out.ok = format()->open(buffer, filename, out.document.get(), settings); });
    return out;
}

Opened open_avd_file(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return open_avd(file.readAll(), path);
}

Saved save_avd(model::Composition* composition)
{
    Saved out;
    QBuffer buffer;
    out.messages = collect(format(), [&] {
        out.ok = format()->save(buffer, QStringLiteral("out.xml"), composition, {});
    });
    out.text = buffer.data();
    return out;
}

QByteArray vector(const QString& body, const QString& root_attributes)
{
    // Both arguments are filled in one pass, so a percent sign with a digit in the attributes is
    // not replaced again.
    return QStringLiteral("<vector xmlns:android='http://schemas.android.com/apk/res/android'"
                          " xmlns:aapt='http://schemas.android.com/aapt' android:width='24dp' "
                          "android:height='24dp'"
                          " android:viewportWidth='24' android:viewportHeight='24' %1>%2</vector>")
        .arg(root_attributes, body)
        .toUtf8();
}

} // namespace kelvane::avd_test
