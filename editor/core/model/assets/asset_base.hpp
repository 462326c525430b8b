#pragma once

namespace kelvane::model {

/// What every asset and composition offers: removing itself when nothing uses it.
class AssetBase
{
public:
    virtual ~AssetBase() = default;

    /// Pushes the asset's removal from its list; true when it did.
    virtual bool remove_if_unused(bool clean_lists) = 0;
};

} // namespace kelvane::model
