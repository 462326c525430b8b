#pragma once

#include <QtGlobal>
#include <QUuid>

namespace kelvane::model {

/**
 * Random bits for ids and temporary names, from any thread, without a lock.
 *
 * Each call takes the next number of a process-wide counter, started at a point drawn from
 * the system source, and scrambles it: no two calls in a process give the same word, and
 * runs started apart begin in unrelated places. Not for secrets: a word tells the next.
 */
quint64 random_word();

/// A random (version 4) id made of two words.
QUuid random_uuid();

} // namespace kelvane::model
