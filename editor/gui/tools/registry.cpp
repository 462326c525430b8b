#include "registry.hpp"

#include <cmath>

namespace kelvane::gui::tools {

namespace {

Tool* lookup(const QString& id)
{
    return Registry::instance().tool(id);
}

} // namespace

Registry& Registry::instance()
{
    static Registry registry;
    // The graphics layer finds tools by id through this hook, as it cannot see the registry.
    static const bool hooked = (Tool::set_tool_lookup(&lookup), true);
    (void)hooked;
    return registry;
}

Registry::Registry() = default;

Registry::~Registry() = default;

void Registry::register_tool(int group, double priority, std::unique_ptr<Tool> tool)
{
    if ( !tool )
        return;
    Tool* raw = tool.get();
    // A multimap inserts after the equal keys, so tools of one priority keep their order.
    tools[group].emplace(int(std::trunc(priority)), std::move(tool));
    tools_by_id[raw->id()] = raw;
}

Tool* Registry::tool(const QString& id) const
{
    auto it = tools_by_id.find(id);
    return it == tools_by_id.end() ? nullptr : it->second;
}

} // namespace kelvane::gui::tools
