#pragma once

#include <array>
#include <stdexcept>

#include <QString>

#include "editor/app/info/qstring_exception.hpp"

namespace kelvane::av {

/// A failed call into the media libraries, with a translated description.
class Error : public app::QStringException<std::runtime_error>
{
public:
    using app::QStringException<std::runtime_error>::QStringException;
};

/// The text a library function writes into a zero-filled buffer of N bytes.
template <int N, class Func, class... Args>
QString to_str(Func func, Args&&... args)
{
    std::array<char, N> buffer{};
    func(buffer.data(), N, std::forward<Args>(args)...);
    buffer[N - 1] = 0;
    return QString::fromUtf8(buffer.data());
}

/// The library's description of an error code.
QString err2str(int error);

/// A translated text of the encoding layer.
QString tr(const char* text);

} // namespace kelvane::av
