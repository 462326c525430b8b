/*
 * Checks that a QString message survives the trip through what(), and that a class derived from
 * QStringException can be caught by its standard base.
 */
#include <gtest/gtest.h>

#include "editor/app/info/qstring_exception.hpp"

using kelvane::app::QStringException;

namespace {

// How the program's own error types derive from it.
class ExportError : public QStringException<std::runtime_error>
{
public:
    using QStringException::QStringException;
};

} // namespace

TEST(QStringException, MessageRoundTripsThroughUtf8)
{
    // Covers an empty message, two- and three-byte characters, and one beyond U+FFFF, which takes
    // two QString units but four UTF-8 bytes.
    const QString messages[] = {
        "plain",
        "",
        QString::fromUtf8("Datei \u00bbb\u00e4r.deru\u00ab nicht lesbar \u2013 \U0001F600"),
        QString::fromUtf8("\u65e5\u672c\u8a9e"),
    };
    for ( const auto& message : messages )
    {
        QStringException<std::runtime_error> error(message);
        EXPECT_EQ(std::string(error.what()), message.toUtf8().toStdString());
        EXPECT_EQ(QString::fromUtf8(error.what()), message);
    }
}

TEST(QStringException, CaughtAsItsBase)
{
    QString message = QString::fromUtf8("enc\u00f6der failed");
    try
    {
        throw ExportError(message);
    }
    catch ( const std::runtime_error& error )
    {
        EXPECT_EQ(QString::fromUtf8(error.what()), message);
        // Catching by reference keeps the thrown object's real type; a catch by value would slice
        // it and this cast would give null.
        EXPECT_NE(dynamic_cast<const ExportError*>(&error), nullptr);
        return;
    }
    FAIL() << "not caught";
}
