// The slaves of a tee output ("[options]name|..."), read with the library's own rules for
// the list and for each slave's options, so that the names claimed and the failure policy
// given are those of the slaves the library opens.
#include "mediatools/dezadi/transcoder.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace dezadi {

namespace {

const char slave_separator[] = "|";

// The options of a slave that starts with a bracket, up to the closing one: their keys, and
// where its name starts. False when the library would refuse them.
bool read_slave_options(const std::string& slave, TeeSlave& read)
{
    const char* p = slave.c_str() + 1;
    if ( *p == ']' )
    {
        read.name = p + 1;
        return true;
    }
    for ( ;; )
    {
        char* key = nullptr;
        char* value = nullptr;
        if ( av_opt_get_key_value(&p, "=", ":]", 0, &key, &value) < 0 )
            return false;
        read.keys.emplace_back(key);
        av_free(key);
        av_free(value);
        if ( *p == ']' )
            break;
        if ( !*p )
            return false;
        p++;
    }
    read.name = p + 1;
    return true;
}

TeeSlave read_slave(std::string slave)
{
    TeeSlave read;
    read.bracketed = !slave.empty() && slave[0] == '[';
    if ( !read.bracketed )
        read.name = slave;
    else
        read.readable = read_slave_options(slave, read);
    read.written = std::move(slave);
    return read;
}

} // namespace

std::vector<TeeSlave> tee_slaves(const char* url)
{
    std::vector<TeeSlave> slaves;
    const char* p = url;
    while ( *p )
    {
        char* slave = av_get_token(&p, slave_separator);
        if ( !slave )
            break;
        slaves.push_back(read_slave(slave));
        av_free(slave);
        if ( *p )
            p++;
    }
    return slaves;
}

// The library lets a failed slave without an onfail option go, and the tee goes on as if it
// had been told to ignore it: the run would end as a success with an output missing. Such a
// slave gets the abort the option stands for when it is not given. The library cannot be
// told so of a slave whose options it cannot read, so that one is refused before the start.
int tee_slaves_aborting_by_default(void* log_context, const std::vector<TeeSlave>& slaves,
                                   std::string& list)
{
    list.clear();
    for ( const TeeSlave& slave : slaves )
    {
        if ( !slave.readable )
        {
            av_log(log_context, AV_LOG_FATAL, "The options of the tee slave '%s' cannot be read\n",
                   slave.written.c_str());
            return AVERROR(EINVAL);
        }
        std::string written = slave.written;
        if ( !slave.bracketed )
            written.insert(0, "[onfail=abort]");
        else if ( !slave.names_onfail() )
            written.insert(1, slave.keys.empty() ? "onfail=abort" : "onfail=abort:");
        char* escaped = nullptr;
        if ( av_escape(&escaped, written.c_str(), slave_separator, AV_ESCAPE_MODE_BACKSLASH, 0) <
             0 )
            return AVERROR(ENOMEM);
        if ( !list.empty() )
            list += slave_separator;
        list += escaped;
        av_free(escaped);
    }
    return 0;
}

bool TeeSlave::names_onfail() const
{
    return std::any_of(keys.begin(), keys.end(), [](const std::string& key) {
        return !av_strcasecmp(key.c_str(), "onfail");
    });
}

} // namespace dezadi
