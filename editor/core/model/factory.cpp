#include "editor/core/model/factory.hpp"

namespace kelvane::model {

Factory& Factory::instance()
{
    // Function-local static: created once, whichever thread asks first.
    static Factory factory;
    return factory;
}

Object* Factory::static_build(const QString& name, Document* document)
{
    return instance().build(name, document);
}

} // namespace kelvane::model
