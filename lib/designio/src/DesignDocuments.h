// Design input and output: the readers of an already parsed JSON document, so that a text is
// parsed once even when its kind is decided from its keys.
#pragma once

#include "DesignData.h"
#include "NetlistImport.h"
#include "ProgressMeter.h"

#include <rapidjson/document.h>

#include <string>

namespace Designio {

/// Reads a parsed design file; as ReadDesignJson after its parse.
Data::DesignData ReadDesignDocument(const rapidjson::Value& root, const std::string& source);

/// Imports one module of a parsed synthesis netlist; as ImportNetlistText after its parse,
/// before the design is checked and built.
Data::DesignData ImportNetlistDocument(const rapidjson::Value& root, const std::string& sourceName,
                                       const std::string& topModule, const NetlistOptions& options,
                                       ProgressMeter& progress);

}  // namespace Designio
