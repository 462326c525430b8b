#pragma once

#include <QIODevice>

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

} // namespace kelvane::test
