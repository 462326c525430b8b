/*
 * Converts strings, byte arrays, UUIDs and images between Qt and Python, and holds the checks that
 * bridged calls make on objects and threads. In each caster, load() fills value and returns false
 * for an argument it does not take, which lets pybind11 try another overload, while cast() returns
 * a new reference that the caller owns. Images pass through a table that pairs Pillow modes with
 * Qt formats, and a format outside it is converted to RGBA first.
 */
#include "editor/app/scripting/python/casters.hpp"

#include <cstring>

#include <QCoreApplication>
#include <QThread>

namespace py = pybind11;

namespace pybind11::detail {

bool type_caster<QString>::load(handle src, bool)
{
    PyObject* obj = src.ptr();
    if ( !obj )
        return false;
    if ( PyUnicode_Check(obj) )
    {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(obj, &size);
        if ( !data )
        {
            // Lone surrogates have no UTF-8 form.
            PyErr_Clear();
            // The pending Python error has to be cleared, since returning false reports only a
            // mismatch and a later interpreter call would trip over it.
            return false;
        }
        value = QString::fromUtf8(data, size);
        return true;
    }
    if ( PyBytes_Check(obj) )
    {
        value = QString::fromUtf8(PyBytes_AS_STRING(obj), PyBytes_GET_SIZE(obj));
        return true;
    }
    if ( PyByteArray_Check(obj) )
    {
        value = QString::fromUtf8(PyByteArray_AS_STRING(obj), PyByteArray_GET_SIZE(obj));
        return true;
    }
    return false;
}

handle type_caster<QString>::cast(const QString& src, return_value_policy, handle)
{
    QByteArray utf8 = src.toUtf8();
    // The length is passed along, so text with embedded null characters survives. A null error
    // mode means strict decoding.
    PyObject* result = PyUnicode_DecodeUTF8(utf8.constData(), utf8.size(), nullptr);
    if ( !result )
        throw error_already_set();
    return result;
}

bool type_caster<QByteArray>::load(handle src, bool)
{
    // Only bytes are taken: a str has no fixed encoding, and a bytearray is refused here although
    // the QString caster reads one.
    if ( !src || !PyBytes_Check(src.ptr()) )
        return false;
    value = QByteArray(PyBytes_AS_STRING(src.ptr()), PyBytes_GET_SIZE(src.ptr()));
    return true;
}

handle type_caster<QByteArray>::cast(const QByteArray& src, return_value_policy, handle)
{
    PyObject* result = PyBytes_FromStringAndSize(src.constData(), src.size());
    if ( !result )
        throw error_already_set();
    return result;
}

bool type_caster<QUuid>::load(handle src, bool convert)
{
    if ( !src )
        return false;
    object uuid_class = module_::import("uuid").attr("UUID");
    object text_source = reinterpret_borrow<object>(src);
    // A UUID object is turned into its text form first, so both kinds of input take the same path
    // through the QString caster.
    if ( isinstance(src, uuid_class) )
        text_source = str(src);
    make_caster<QString> text;
    if ( !text.load(text_source, convert) )
        return false;
    value = QUuid::fromString(cast_op<const QString&>(text));
    return true;
}

handle type_caster<QUuid>::cast(const QUuid& src, return_value_policy, handle)
{
    object uuid_class = module_::import("uuid").attr("UUID");
    // QUuid writes the text with braces, which Python's UUID constructor strips.
    return uuid_class(src.toString()).release();
}

namespace {

struct ImageMode
{
    const char* mode;
    QImage::Format format;
    int bytes_per_pixel;
};

// RGBA must stay first: both image conversions fall back to entry 0 after converting to that
// format. RGBa is Pillow's name for premultiplied alpha.
const ImageMode image_modes[] = {
    {"RGBA", QImage::Format_RGBA8888, 4},
    {"RGBa", QImage::Format_RGBA8888_Premultiplied, 4},
    {"RGBX", QImage::Format_RGBX8888, 4},
    {"RGB", QImage::Format_RGB888, 3},
};

const ImageMode* mode_by_name(const std::string& name)
{
    for ( const auto& mode : image_modes )
        if ( name == mode.mode )
            return &mode;
    return nullptr;
}

const ImageMode* mode_by_format(QImage::Format format)
{
    for ( const auto& mode : image_modes )
        if ( format == mode.format )
            return &mode;
    return nullptr;
}

} // namespace

bool type_caster<QImage>::load(handle src, bool)
{
    object image_class = module_::import("PIL.Image").attr("Image");
    if ( !src || !isinstance(src, image_class) )
        return false;

    object image = reinterpret_borrow<object>(src);
    const ImageMode* mode = mode_by_name(image.attr("mode").cast<std::string>());
    if ( !mode )
    {
        // Modes outside the table, such as the palette mode P or greyscale L, are converted by
        // Pillow, so the pixel size below is known.
        image = image.attr("convert")("RGBA");
        mode = &image_modes[0];
    }

    std::string pixels = image.attr("tobytes")().cast<pybind11::bytes>();
    int width = image.attr("width").cast<int>();
    int height = image.attr("height").cast<int>();
    value = QImage(width, height, mode->format);

    // PIL packs its rows; Qt pads each row to a multiple of 4 bytes.
    qsizetype packed_row = qsizetype(width) * mode->bytes_per_pixel;
    // Equal sizes mean that Qt added no padding, so one copy is enough. An RGB image 4 pixels wide
    // has rows of 12 bytes on both sides.
    if ( qsizetype(pixels.size()) == value.sizeInBytes() )
    {
        std::memcpy(value.bits(), pixels.data(), pixels.size());
        return true;
    }
    // An RGB image 5 pixels wide and 2 high comes as 30 bytes, while Qt holds 16 per row, 32 in
    // all; each 15-byte row then goes to the start of its own scan line.
    if ( height > 0 && qsizetype(pixels.size()) == packed_row * height )
    {
        for ( int y = 0; y < height; y++ )
            std::memcpy(value.scanLine(y), pixels.data() + y * packed_row, packed_row);
        return true;
    }
    return false;
}

handle type_caster<QImage>::cast(const QImage& src, return_value_policy, handle)
{
    module_ pil = module_::import("PIL.Image");
    // An image without a format has no pixels to pass on and becomes an empty Pillow image.
    if ( src.format() == QImage::Format_Invalid )
        return pil.attr("Image")().release();

    QImage image = src;
    const ImageMode* mode = mode_by_format(image.format());
    if ( !mode )
    {
        image = image.convertToFormat(QImage::Format_RGBA8888);
        mode = &image_modes[0];
    }

    qsizetype packed_row = qsizetype(image.width()) * mode->bytes_per_pixel;
    QByteArray data;
    // Pillow's frombytes expects rows without padding, so the block is copied whole only when Qt's
    // stride equals the packed row; otherwise the padding is dropped row by row.
    if ( packed_row == image.bytesPerLine() )
    {
        data = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    }
    else
    {
        data.reserve(packed_row * image.height());
        for ( int y = 0; y < image.height(); y++ )
            data.append(reinterpret_cast<const char*>(image.constScanLine(y)), packed_row);
    }

    return pil
        .attr("frombytes")(mode->mode, make_tuple(image.width(), image.height()),
                           pybind11::bytes(data.constData(), data.size()))
        .release();
}

} // namespace pybind11::detail

namespace kelvane::app::scripting::python {

// Hands back the pointer it was given, so the check can wrap an expression. The exception reaches
// the script as a RuntimeError.
QObject* live_object(QObject* object)
{
    if ( !object || interpreter::released(object) )
        throw std::runtime_error("The object has been deleted");
    // Objects that scripts constructed reach native code here first.
    interpreter::watch(object);
    return object;
}

void require_gui_thread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, and the check passes.
    if ( app && QThread::currentThread() != app->thread() )
        throw std::runtime_error(
            "Objects of the document can only be changed from the main thread");
}

namespace {
// One hook for the whole process; null until one is set.
PropertyWriteCheck write_check = nullptr;
} // namespace

void set_property_write_check(PropertyWriteCheck check)
{
    write_check = check;
}

PropertyWriteCheck property_write_check()
{
    return write_check;
}

QObject* object_from_python(py::handle value)
{
    // None has to be handled before live_object(), which throws on a null pointer; a value that is
    // not a QObject makes the cast throw.
    if ( value.is_none() )
        return nullptr;
    return live_object(value.cast<QObject*>());
}

} // namespace kelvane::app::scripting::python
