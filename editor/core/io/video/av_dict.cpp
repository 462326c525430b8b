/*
 * Reads and writes entries of a library dictionary through a pointer to the variable that holds
 * it, because the library may allocate or replace the dictionary on a write. Negative results from
 * writes and copies are thrown as Error.
 */
#include "editor/core/io/video/av_dict.hpp"

#include "compat/libav/libav_compat.h"
#include "editor/core/io/video/av_error.hpp"

namespace kelvane::av {

void DictWrapper::Item::check(int result)
{
    if ( result < 0 )
        throw Error(
            tr("Could not set dict key `%1`: %2").arg(QString::fromUtf8(key), err2str(result)));
}

void DictWrapper::Item::set(const char* value)
{
    check(av_dict_set(dict_ptr, key.constData(), value, 0));
}

DictWrapper::Item& DictWrapper::Item::operator=(const QString& value)
{
    set(value.toUtf8().constData());
    return *this;
}

DictWrapper::Item& DictWrapper::Item::operator=(qint64 value)
{
    check(av_dict_set_int(dict_ptr, key.constData(), value, 0));
    return *this;
}

QString DictWrapper::Item::get() const
{
    AVDictionaryEntry* found = av_dict_get(*dict_ptr, key.constData(), nullptr, AV_DICT_MATCH_CASE);
    return found ? QString::fromUtf8(found->value) : QString();
}

int DictWrapper::size() const
{
    return av_dict_count(*dict_ptr);
}

Dict::Dict(const Dict& other) : DictWrapper(&owned_dict)
{
    // owned_dict is already null here through its member initializer, so the copy starts a new
    // dictionary.
    int result = av_dict_copy(&owned_dict, other.owned_dict, 0);
    if ( result < 0 )
    {
        // The destructor does not run when a constructor throws, so a partial copy must be freed
        // here.
        av_dict_free(&owned_dict);
        throw Error(tr("Could not copy dict: %1").arg(err2str(result)));
    }
}

Dict::~Dict()
{
    av_dict_free(&owned_dict);
}

} // namespace kelvane::av
