// Design input and output: text as a JSON string, for writers of JSON outside this library.
#pragma once

#include "diredoz/designio/designio_export.h"

#include <string>

namespace Designio {

/// The text as a quoted JSON string, with quotes, backslashes and control characters escaped.
DESIGNIO_EXPORT std::string JsonQuote(const std::string& text);

}  // namespace Designio
