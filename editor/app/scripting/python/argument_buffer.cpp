/*
 * Destroys the class-type values placed in a buffer, oldest first; scalars need no cleanup.
 */
#include "editor/app/scripting/python/argument_buffer.hpp"

namespace kelvane::app::scripting::python {

ArgumentBuffer::~ArgumentBuffer()
{
    for ( int i = 0; i < destructor_count; i++ )
    {
        destructors[i]->destruct();
        destructors[i].reset();
    }
}

} // namespace kelvane::app::scripting::python
