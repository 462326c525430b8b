#include "editor/core/model/random_id.hpp"

#include <atomic>
#include <cstring>

#include <QRandomGenerator>

#ifdef Q_OS_LINUX
#include <sys/random.h>
#endif

namespace kelvane::model {

namespace {

/// Where the counter starts: 64 bits of the system source. Qt's generators would serve, but
/// the first use of its global one draws 2.5 KB of seed, and its system one takes the
/// processor's seed instruction a word at a time; both are slow in a virtual machine.
quint64 system_seed()
{
    quint64 seed = 0;
#ifdef Q_OS_LINUX
    if ( ::getrandom(&seed, sizeof(seed), 0) == ssize_t(sizeof(seed)) )
        return seed;
#endif
    return QRandomGenerator::system()->generate64();
}

/// The finaliser of SplitMix64: a bijection on 64 bits whose outputs for consecutive inputs
/// look unrelated.
quint64 scramble(quint64 z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

quint64 random_word()
{
    static const quint64 start = system_seed();
    static std::atomic<quint64> calls{0};
    // An odd step visits every value once before the counter comes round.
    constexpr quint64 step = 0x9e3779b97f4a7c15ULL;
    return scramble(start + calls.fetch_add(1, std::memory_order_relaxed) * step);
}

QUuid random_uuid()
{
    const quint64 words[2] = {random_word(), random_word()};
    char bytes[16];
    std::memcpy(bytes, words, sizeof(bytes));
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof(bytes)));
}

} // namespace kelvane::model
