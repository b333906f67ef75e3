// Design input and output: edits files (docs/edits-file.md), design edits in batches, one per
// line, applied through the design database's editing operations.
#pragma once

#include "diredoz/designio/DesignError.h"
#include "diredoz/designio/designio_export.h"

#include <string>
#include <vector>

namespace Vxmodel {
class VxModel;
}

namespace Designio {

/// One edit: a command word and its arguments, with the place it was written.
struct EditCommand {
    std::string command;                 // the command word, such as "connect"
    std::vector<std::string> arguments;  // its arguments, with quotes removed
    std::string source;                  // the file (or source name) it was read from
    int line = 0;                        // its line in the source, from 1
};

/// Edits that are applied together, as one update batch of the design.
struct EditBatch {
    std::vector<EditCommand> commands;  // in the order written
};

/// Reads an edits file. A line that is not a well-formed edit throws DesignError naming the
/// file and the line.
DESIGNIO_EXPORT std::vector<EditBatch> ReadEdits(const std::string& path);
/// As ReadEdits, from text; sourceName stands for the file in messages.
DESIGNIO_EXPORT std::vector<EditBatch> ParseEdits(const std::string& text,
                                                  const std::string& sourceName);

/// Applies the edits of a batch inside one update batch of the model. The batch is tried on a
/// copy of the parts of the design it names first: an edit that names something missing, or
/// that the design refuses, throws DesignError naming its file and line, and then the model is
/// left as it was.
DESIGNIO_EXPORT void ApplyBatch(Vxmodel::VxModel& model, const EditBatch& batch);

}  // namespace Designio
