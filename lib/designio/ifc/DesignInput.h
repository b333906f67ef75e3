// Design input and output: one entry for a text that is either our own design file or a
// synthesis netlist, read once and parsed once; the document's own keys tell which it is.
#pragma once

#include "diredoz/designio/DesignError.h"
#include "diredoz/designio/NetlistImport.h"
#include "diredoz/designio/designio_export.h"

#include <string>

namespace Vxmodel {
class VxModel;
}

namespace Designio {

/// What a design input turned out to be.
enum class InputKind { DesignFile, Netlist };

/// Loads a design file or one module of a synthesis netlist into an empty model, as
/// ReadDesignText or ImportNetlistText would. The text is parsed once and its top-level keys
/// decide: a "format" key naming the design format makes it a design file; otherwise a
/// "modules" key makes it a netlist, and a "format" key without one a design file (whose
/// reader then names the wrong format). A document with neither key, or that is not an
/// object, throws DesignError. topModule and the primitive option apply to a netlist only.
DESIGNIO_EXPORT InputKind ReadDesignInputText(const std::string& text,
                                              const std::string& sourceName,
                                              const std::string& topModule, Vxmodel::VxModel& model,
                                              const NetlistOptions& options = NetlistOptions());
/// As ReadDesignInputText, from a file read once to its end (a pipe such as /dev/stdin too).
DESIGNIO_EXPORT InputKind ReadDesignInputFile(const std::string& path, const std::string& topModule,
                                              Vxmodel::VxModel& model,
                                              const NetlistOptions& options = NetlistOptions());

}  // namespace Designio
