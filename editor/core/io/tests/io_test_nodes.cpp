/*
 * Registers IoValues through the model's factory, beside the other model classes.
 */
#include "io_test_nodes.hpp"

#include "editor/core/model/factory.hpp"

namespace kelvane::model::test {

KELVANE_OBJECT_REGISTER(IoValues)

} // namespace kelvane::model::test
