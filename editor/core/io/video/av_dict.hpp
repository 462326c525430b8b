#pragma once

#include <QByteArray>
#include <QString>

struct AVDictionary;

namespace kelvane::av {

/// A view of a library dictionary held in some other variable (a context's metadata).
class DictWrapper
{
public:
    class Item
    {
    public:
        Item(AVDictionary** dict_ptr, QByteArray key) : dict_ptr(dict_ptr), key(std::move(key)) {}

        Item& operator=(const QString& value);
        Item& operator=(const char* value) { return *this = QString::fromUtf8(value); }
        Item& operator=(qint64 value);
        Item& operator=(int value) { return *this = qint64(value); }

        /// Sets the entry to a zero-terminated UTF-8 text; throws Error on failure.
        void set(const char* value);
        /// The entry's text; empty when there is none.
        QString get() const;

    private:
        void check(int result);

        AVDictionary** dict_ptr;
        QByteArray key;
    };

    explicit DictWrapper(AVDictionary** dict_ptr) : dict_ptr(dict_ptr) {}

    Item operator[](const QByteArray& key) { return Item(dict_ptr, key); }
    Item operator[](const QString& key) { return Item(dict_ptr, key.toUtf8()); }
    Item operator[](const char* key) { return Item(dict_ptr, QByteArray(key)); }

    int size() const;
    AVDictionary** dict() const { return dict_ptr; }

protected:
    AVDictionary** dict_ptr;
};

/// A dictionary of its own, copied entry by entry and freed with the object.
class Dict : public DictWrapper
{
public:
    Dict() : DictWrapper(&owned_dict) {}
    Dict(const Dict& other);
    Dict& operator=(const Dict& other) = delete;
    ~Dict();

private:
    AVDictionary* owned_dict = nullptr;
};

} // namespace kelvane::av
