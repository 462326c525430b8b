#pragma once

#include <vector>

#include <QPointer>

#include "editor/core/model/styles/styler.hpp"

namespace kelvane::gui {

/// The docks hold their targets guarded; this is what is left of them, as stylers.
template <class T>
std::vector<model::Styler*> live_stylers(const std::vector<QPointer<T>>& targets)
{
    std::vector<model::Styler*> stylers;
    for ( const auto& target : targets )
        if ( target )
            stylers.push_back(target.data());
    return stylers;
}

} // namespace kelvane::gui
