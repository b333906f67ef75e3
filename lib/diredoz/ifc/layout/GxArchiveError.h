// The error of a layout text or hidden-pin text that cannot be read. It is raised before
// anything is built or changed, and its message names what was wrong and where.
#pragma once

#include "diredoz/diredoz_export.h"

#include <boost/archive/archive_exception.hpp>

#include <string>

namespace Diredoz {

/// A text refused by the layout archive. It is an archive exception of the serialization
/// library, so callers that catch those catch it too.
class DIREDOZ_EXPORT GxArchiveError : public boost::archive::archive_exception {
public:
    explicit GxArchiveError(const std::string& message);
    ~GxArchiveError() override;

    const char* what() const noexcept override;

private:
    std::string message_;  // what was wrong, and where in the text
};

}  // namespace Diredoz
