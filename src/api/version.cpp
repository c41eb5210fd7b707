// The version of the library, as it was built.
#include "structnum/version.hpp"

namespace structnum {

std::string_view version() noexcept { return kVersion; }

}  // namespace structnum
