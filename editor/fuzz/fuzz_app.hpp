#pragma once

// What every reader fuzz target needs before its first input: an application on the
// offscreen platform (fonts, images and the model's objects need one), made once.
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QGuiApplication>
#include <QVariantMap>

#include "editor/core/model/document/document.hpp"

namespace kelvane::fuzz {

inline void start_application(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: at exit Qt's per-thread storage goes before a static application
    // would, and its destructor, removing the fonts an input added, would crash.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
}

/// A read-only device over the fuzzer's bytes, as a reader gets a file.
class InputDevice : public QBuffer
{
public:
    InputDevice(const std::uint8_t* data, std::size_t size)
        : bytes(reinterpret_cast<const char*>(data), qsizetype(size))
    {
        setBuffer(&bytes);
        open(QIODevice::ReadOnly);
    }

    QByteArray bytes;
};

/// Opens the bytes with a new object of the format, as a file of that name, into a new document.
template <class Format>
void open_as(const std::uint8_t* data, std::size_t size, const QString& filename,
             const QVariantMap& settings = {})
{
    InputDevice file(data, size);
    model::Document document;
    Format format;
    format.open(file, filename, &document, settings);
}

} // namespace kelvane::fuzz

#define KV_FUZZ_APPLICATION                                                                        \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                   \
    {                                                                                              \
        kelvane::fuzz::start_application(argc, argv);                                              \
        return 0;                                                                                  \
    }
