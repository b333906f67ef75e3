// Design input and output: reading and writing design files through plain design data.
#include "DesignFile.h"
#include "DesignData.h"
#include "DesignJson.h"
#include "JsonSupport.h"
#include "ProgressMeter.h"

#include "VxModel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace Designio {

void ReadDesignText(const std::string& text, const std::string& sourceName, Vxmodel::VxModel& model,
                    const LoadOptions& options) {
    // The empty-model check comes first, so a model that already holds a design is refused before
    // any text is parsed.
    Data::RequireEmptyModel(model, "ReadDesignText");
    ProgressMeter progress(options, sourceName);
    progress.Stage("parsing");
    // The order matters: the whole design is parsed and checked before BuildDesign touches the
    // model, so input with a fault throws while the model is still empty.
    const Data::DesignData design = ReadDesignJson(text, sourceName);
    progress.Stage("checking");
    Data::CheckDesign(design, sourceName, options.maxBits);
    Data::BuildDesign(design, sourceName, model, &progress);
    progress.Finish();
}

void ReadDesignFile(const std::string& path, Vxmodel::VxModel& model, const LoadOptions& options) {
    // This check is made again in ReadDesignText; doing it here as well refuses a non-empty model
    // before the file is read.
    Data::RequireEmptyModel(model, "ReadDesignFile");
    ReadDesignText(Json::ReadFile(path), path, model, options);
}

std::string WriteDesignText(const Vxmodel::VxModel& model) {
    return WriteDesignJson(Data::CaptureDesign(model));
}

void WriteDesignFile(const std::string& path, const Vxmodel::VxModel& model) {
    const std::string text = WriteDesignText(model);
    // The text goes to path plus ".partial" first and is renamed over path only after a full
    // write, so a failed write leaves any existing file at path as it was.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw DesignError(path + ": cannot write: " + std::strerror(errno));
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        // close flushes the stream, so checking the stream after close also catches errors that
        // show up only on the final flush.
        if (!out) {
            std::remove(partial.c_str());
            throw DesignError(path + ": cannot write");
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        // errno is saved before std::remove, which may set errno again.
        const int error = errno;
        std::remove(partial.c_str());
        throw DesignError(path + ": cannot write: " + std::strerror(error));
    }
}

}  // namespace Designio
