#pragma once
#include <string>
#include <vector>

namespace probe {

// A registry filled from static initialisers, like the factories and format lists.
inline std::vector<std::string>& registered_names()
{
    static std::vector<std::string> names;
    return names;
}

struct Registrar
{
    explicit Registrar(const char* name) { registered_names().emplace_back(name); }
};

std::string joined_names();

} // namespace probe
