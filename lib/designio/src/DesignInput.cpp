// Design input and output: a design file or a netlist, decided from the parsed document.
#include "DesignInput.h"
#include "DesignDocuments.h"
#include "DesignFile.h"
#include "JsonSupport.h"

#include <cstring>

namespace Designio {

namespace {

/// Whether a document's "format" key names the design format.
bool NamesDesignFormat(const rapidjson::Value& format) {
    // The length is compared first and memcmp then covers exactly that many bytes, so a JSON
    // string holding an embedded NUL, or one that only begins with the format name, does not
    // match.
    return format.IsString() && format.GetStringLength() == std::strlen(kDesignFormat) &&
           std::memcmp(format.GetString(), kDesignFormat, format.GetStringLength()) == 0;
}

}  // namespace

InputKind ReadDesignInputText(const std::string& text, const std::string& sourceName,
                              const std::string& topModule, Vxmodel::VxModel& model,
                              const NetlistOptions& options) {
    Data::RequireEmptyModel(model, "ReadDesignInputText");
    ProgressMeter progress(options, sourceName);
    progress.Stage("parsing");
    // The design-file reader is the default; only the netlist branch below changes this.
    InputKind kind = InputKind::DesignFile;
    Data::DesignData design;
    {
        rapidjson::Document document;
        Json::Parse(text, sourceName, document);
        const Json::Checker check(sourceName);
        const Json::Where root;
        check.Object(document, root);
        const rapidjson::Value* format = Json::Checker::Find(document, "format");
        const rapidjson::Value* modules = Json::Checker::Find(document, "modules");
        if (!format && !modules) {
            check.Fail(root, "neither a design file (no \"format\" key) nor a synthesis netlist "
                             "(no \"modules\" key)");
        }
        // For example, {"modules": ...} with no "format" key is read as a netlist. A "format" key
        // naming the design format sends the document to the design reader, even if "modules" is
        // also present. A "format" key with no "modules" key also goes to the design reader, which
        // refuses a format it does not know.
        if (modules && !(format && NamesDesignFormat(*format))) {
            kind = InputKind::Netlist;
            design = ImportNetlistDocument(document, sourceName, topModule, options, progress);
        } else {
            design = ReadDesignDocument(document, sourceName);
        }
    }
    progress.Stage("checking");
    Data::CheckDesign(design, sourceName, options.maxBits);
    Data::BuildDesign(design, sourceName, model, &progress);
    progress.Finish();
    return kind;
}

InputKind ReadDesignInputFile(const std::string& path, const std::string& topModule,
                              Vxmodel::VxModel& model, const NetlistOptions& options) {
    // This is checked here as well, so a non-empty model is refused before the file is read from
    // disk.
    Data::RequireEmptyModel(model, "ReadDesignInputFile");
    return ReadDesignInputText(Json::ReadFile(path), path, topModule, model, options);
}

}  // namespace Designio
