#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QIODevice>

namespace kelvane::io::lottie {

/**
 * The object tree as UTF-8 JSON with members in insertion order. Compact output carries
 * doubles with three decimals; pretty output indents every level but the outermost.
 */
QByteArray cbor_write_json(const QCborMap& object, bool compact);
/// The same text written to a device as it is made; false when the device takes not all.
bool cbor_write_json(const QCborMap& object, bool compact, QIODevice& device);

/**
 * A value already written as cbor_write_json would write it, to stand in the tree in its
 * place: a large tree can then be written a branch at a time, keeping only the text of
 * the branches done.
 */
QCborValue cbor_prewritten_json(const QCborValue& value, bool compact);

} // namespace kelvane::io::lottie
