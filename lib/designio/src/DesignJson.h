// Design input and output: the design file's JSON text, read into plain design data and
// written from it.
#pragma once

#include "DesignData.h"

#include <string>

namespace Designio {

/// Reads design file text. Malformed JSON and values of the wrong type or with unknown keys
/// throw DesignError; whether the design holds together is CheckDesign's to tell.
Data::DesignData ReadDesignJson(const std::string& text, const std::string& source);

/// The canonical text of a design: keys in a fixed order, defaults left out, one pin per line.
std::string WriteDesignJson(const Data::DesignData& design);

}  // namespace Designio
