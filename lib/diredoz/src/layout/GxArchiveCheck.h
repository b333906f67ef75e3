// The check that a layout text or hidden-pin text has the structure the layout archive writes,
// made before the archive reads it.
#pragma once

#include "diredoz/diredoz_export.h"

#include <string>

namespace Diredoz {

/// The layout text in the form the archive reads. Throws GxArchiveError, naming the first
/// problem, for a text that is not one the layout archive could have written.
DIREDOZ_EXPORT std::string CheckLayoutText(const std::string& text);
/// The same for a hidden-pin text.
DIREDOZ_EXPORT std::string CheckFilterText(const std::string& text);

}  // namespace Diredoz
