// Design input and output: one module of a synthesis netlist JSON file as the design: ports,
// cells as instances, connected bits as nets (docs/netlist-import.md).
#pragma once

#include "diredoz/designio/DesignError.h"
#include "diredoz/designio/LoadProgress.h"
#include "diredoz/designio/designio_export.h"

#include <string>

namespace Vxmodel {
class VxModel;
}

namespace Designio {

struct NetlistOptions : LoadOptions {
    /// Also make instances of the primitive cells (types that start with "$" and are not
    /// modules of the netlist): operators, multiplexers, flip-flops.
    bool includePrimitives = true;
};

/// Imports one module of a netlist file into an empty model, inside one update batch.
/// topModule names the module; empty takes the module marked as top (or the only module).
/// Bad input, an unknown top module included, throws DesignError and leaves the model empty;
/// a model that is not empty throws std::invalid_argument.
DESIGNIO_EXPORT void ImportNetlistFile(const std::string& path, const std::string& topModule,
                                       Vxmodel::VxModel& model,
                                       const NetlistOptions& options = NetlistOptions());
/// As ImportNetlistFile, from text; sourceName stands for the file in messages.
DESIGNIO_EXPORT void ImportNetlistText(const std::string& text, const std::string& sourceName,
                                       const std::string& topModule, Vxmodel::VxModel& model,
                                       const NetlistOptions& options = NetlistOptions());

}  // namespace Designio
