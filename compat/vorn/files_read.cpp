/*
 * Reads a producer's file list back as plain strings, working from a snapshot of its entries.
 */
#include "files_read.hpp"

#include "object.hpp"

namespace vorn {

std::vector<std::string> files_read_by(vorn_producer producer)
{
    std::vector<std::string> files;
    if ( !producer )
        return files;
    auto* list = static_cast<vorn_properties>(producer->get_data(kFilesRead));
    if ( !list )
        return files;
    // Entries without a value add nothing to the result.
    for ( const auto& entry : list->snapshot() )
        if ( entry.has_value )
            files.push_back(entry.value);
    return files;
}

} // namespace vorn
