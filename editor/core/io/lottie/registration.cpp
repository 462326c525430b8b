// The Lottie formats register from here. The HTML preview has no registration object of
// its own: the program registers it only in debug mode.
#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/lottie/tgs_format.hpp"

namespace kelvane::io {

Autoreg<lottie::LottieFormat> lottie::LottieFormat::autoreg;
Autoreg<lottie::TgsFormat> lottie::TgsFormat::autoreg;

} // namespace kelvane::io
