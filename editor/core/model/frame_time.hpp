#pragma once

namespace kelvane::model {

/// A time in frames; compared exactly wherever keyframes are looked up.
using FrameTime = double;

} // namespace kelvane::model
