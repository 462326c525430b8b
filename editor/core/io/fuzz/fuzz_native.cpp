// libFuzzer target: hostile bytes through the native file reader and the native clipboard
// reader. Every input must open or fail with messages, never crash or hang; text the
// reader's own JSON tree takes must be read by Qt, to the same values.
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/io/native/json_tree.hpp"
#include "editor/core/io/native/kelvane_mime.hpp"
#include "editor/core/model/document/document.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        kelvane::io::kelvane::detail::JsonTree tree;
        if ( tree.parse(bytes) )
        {
            QJsonParseError error;
            QJsonDocument qt = QJsonDocument::fromJson(bytes, &error);
            if ( error.error != QJsonParseError::NoError || !qt.isObject() )
                std::abort();
            QJsonObject ours = tree.to_json(tree.root()).toObject();
            if ( QJsonDocument(ours).toJson() != qt.toJson() ||
                 QJsonDocument(ours).toVariant() != qt.toVariant() )
                std::abort();
        }
    }
    {
        kelvane::model::Document document;
        kelvane::io::kelvane::KelvaneFormat format;
        format.load(&document, bytes);
        format.save(kelvane::io::first_composition(&document));
    }
    {
        kelvane::io::kelvane::KelvaneMime mime;
        auto pasted = mime.deserialize(bytes);
        (void)pasted.empty();
    }
    return 0;
}
