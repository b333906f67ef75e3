// Design input and output: the one error that bad input raises, whichever reader found it.
#pragma once

#include "diredoz/designio/designio_export.h"

#include <stdexcept>
#include <string>

namespace Designio {

/// Bad input: a file that cannot be read, malformed JSON, a wrong type or value, an unknown
/// top module, a bad edit line or an edit the design refuses. The message starts with the file
/// (or source name) and then names the line and column ("soc.json:3:17: ..."), the line
/// ("edits.txt:12: ...") or the key path ("soc.json: instances[2].pins[0].range: ...").
class DESIGNIO_EXPORT DesignError : public std::runtime_error {
public:
    explicit DesignError(const std::string& message) : std::runtime_error(message) {}
    ~DesignError() override;
};

}  // namespace Designio
