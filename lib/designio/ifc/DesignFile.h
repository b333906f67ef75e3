// Design input and output: our own JSON design file (docs/design-file.md), which holds
// everything the design database holds and writes back byte for byte.
#pragma once

#include "diredoz/designio/DesignError.h"
#include "diredoz/designio/LoadProgress.h"
#include "diredoz/designio/designio_export.h"

#include <string>

namespace Vxmodel {
class VxModel;
}

namespace Designio {

/// The value of the "format" key of a design file.
inline constexpr const char* kDesignFormat = "diredoz-design";
/// The newest version of the design file this library reads, and the one it writes.
inline constexpr int kDesignVersion = 1;

/// Loads a design file into an empty model (no instances but the top one, no ports, no nets),
/// inside one update batch. Bad input throws DesignError and leaves the model empty; a model
/// that is not empty throws std::invalid_argument.
DESIGNIO_EXPORT void ReadDesignFile(const std::string& path, Vxmodel::VxModel& model,
                                    const LoadOptions& options = LoadOptions());
/// As ReadDesignFile, from text; sourceName stands for the file in messages.
DESIGNIO_EXPORT void ReadDesignText(const std::string& text, const std::string& sourceName,
                                    Vxmodel::VxModel& model,
                                    const LoadOptions& options = LoadOptions());

/// The design file text of a model.
DESIGNIO_EXPORT std::string WriteDesignText(const Vxmodel::VxModel& model);
/// Writes the design file of a model. The file is written beside its place and then moved
/// there, so that a failed write leaves no partial file; a failure throws DesignError.
DESIGNIO_EXPORT void WriteDesignFile(const std::string& path, const Vxmodel::VxModel& model);

}  // namespace Designio
