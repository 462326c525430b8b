#pragma once

#include <QByteArray>
#include <QCborMap>

namespace kelvane::io::lottie {

/**
 * The object tree as UTF-8 JSON with members in insertion order. Compact output carries
 * doubles with three decimals; pretty output indents every level but the outermost.
 */
QByteArray cbor_write_json(const QCborMap& object, bool compact);

} // namespace kelvane::io::lottie
