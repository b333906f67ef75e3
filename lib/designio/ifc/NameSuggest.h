// Design input and output: the "did you mean" of a mistyped name, shared by the readers and
// the command-line host.
#pragma once

#include "diredoz/designio/designio_export.h"

#include <string>
#include <vector>

namespace Designio {

/// The known name closest to a mistyped one, or empty when none is close. Letter case does not
/// count: a name that differs only in case is the closest. Otherwise a name within a few edits
/// (an insertion, a deletion, a change or two neighbours swapped; about one edit per three
/// letters) is close, and so is the only name that the given one begins.
DESIGNIO_EXPORT std::string SuggestName(const std::string& given,
                                        const std::vector<std::string>& known);

/// " (did you mean 'NAME'?)" for the closest name, or empty when none is close.
DESIGNIO_EXPORT std::string DidYouMean(const std::string& given,
                                       const std::vector<std::string>& known);

}  // namespace Designio
