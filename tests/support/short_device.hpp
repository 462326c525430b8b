#pragma once

#include <algorithm>
#include <initializer_list>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <gtest/gtest.h>

namespace kelvane::test {

/// Accepts only so many bytes and then fails as a full disk does.
class ShortDevice : public QIODevice
{
public:
    explicit ShortDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        if ( size > room_ )
        {
            setErrorString("No space left on device");
            return -1;
        }
        room_ -= size;
        return size;
    }

private:
    qint64 room_;
};

/// Keeps what it is given until `room` bytes are taken, as a disk or a pipe that fills up
/// does: a write past the room takes what fits, and the next one fails. Opened for writing.
class FillingDevice : public QIODevice
{
public:
    explicit FillingDevice(qint64 room, bool sequential = false)
        : room_(room), sequential_(sequential)
    {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return sequential_; }

    /// The bytes taken.
    QByteArray kept;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 fits = std::min(size, room_ - kept.size());
        if ( fits <= 0 )
            return -1;
        kept.append(data, fits);
        return fits;
    }

private:
    qint64 room_;
    bool sequential_;
};

/// Writes through `write(device, error)` into devices with room for each of `rooms` bytes:
/// each write fails with the device's own reason. One with room for `whole` bytes takes it.
template <class Write>
void expect_short_devices_fail(const Write& write, std::initializer_list<qint64> rooms,
                               qint64 whole)
{
    for ( qint64 room : rooms )
    {
        SCOPED_TRACE(room);
        ShortDevice device(room);
        QString error;
        EXPECT_FALSE(write(device, &error));
        EXPECT_EQ(error, "No space left on device");
    }
    ShortDevice device(whole);
    EXPECT_TRUE(write(device, nullptr));
}

} // namespace kelvane::test
