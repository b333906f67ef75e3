// Design input and output: the error of bad input, with its type information kept in the
// library so that callers catch it across the library's boundary.
#include "DesignError.h"

namespace Designio {

DesignError::~DesignError() = default;

}  // namespace Designio
