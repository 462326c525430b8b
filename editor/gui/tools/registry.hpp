#pragma once

#include <map>
#include <memory>

#include <QString>

#include "editor/gui/graphics/tool.hpp"

namespace kelvane::gui::tools {

/**
 * Owns every tool and keeps them in the order the window lays them out: by group, then by
 * priority, tools of equal priority in the order they registered.
 */
class Registry
{
public:
    using Group = std::multimap<int, std::unique_ptr<Tool>>;
    using Container = std::map<int, Group>;

    /// The editor's registry; made on first use, it outlives main and destroys the tools.
    static Registry& instance();

    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry();

    /// Takes the tool; a later tool with the same id takes over the id but keeps its place.
    void register_tool(int group, double priority, std::unique_ptr<Tool> tool);
    /// The tool registered under id (case-sensitive), or null.
    Tool* tool(const QString& id) const;

    Container::const_iterator begin() const { return tools.begin(); }
    Container::const_iterator end() const { return tools.end(); }

private:
    Container tools;
    std::map<QString, Tool*> tools_by_id;
};

/// Registers one tool of class T with the editor's registry from a static initialiser.
template <class T>
class AutoRegister
{
public:
    AutoRegister(int group, double priority)
    {
        Registry::instance().register_tool(group, priority, std::make_unique<T>());
    }
};

} // namespace kelvane::gui::tools
