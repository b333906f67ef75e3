// Fuzz entry functions for the layout text, the hidden-pin text, the layout document and the
// edits file, called by the libFuzzer harnesses and by a plain test that replays the seeds.
//
// Each entry checks more than "no crash": a text the library accepts writes a text that reads
// back and writes the same; a text or batch it refuses throws the library's own error and
// changes nothing; an accepted sequence of edits leaves the grid that a fresh load of the
// edited design gives. The layouts are fed with the pins of examples/soc.json on both axes, as
// an editor feeds them.
#pragma once

#include "DesignError.h"
#include "DesignFile.h"
#include "EditsFile.h"
#include "PersistObject.h"
#include "QelAssert.h"
#include "VxModel.h"
#include "VxengineCore.h"
#include "layout/GxArchiveError.h"
#include "layout/GxFieldView.h"
#include "layout/GxGridClient.h"
#include "layout/GxLayout.h"
#include "layout/GxLayoutFilter.h"
#include "layout/GxPersistLayoutDoc.h"
#include "model/DiRedoz.h"
#include "model/GxEvent.h"
#include "model/GxPin.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef DIREDOZ_EXAMPLES
#error "DIREDOZ_EXAMPLES must name the folder of examples/soc.json"
#endif

namespace LayoutFuzz {

/// What an entry found: ok unless an oracle failed (why says which), and whether the library
/// accepted the input (the replay test expects every seed to be accepted).
struct Outcome {
    bool ok = true;
    bool accepted = false;
    std::string why;
};

inline Outcome Accepted() {
    Outcome outcome;
    outcome.accepted = true;
    return outcome;
}
inline Outcome Refused() {
    return Outcome();
}
inline Outcome Failed(const std::string& why) {
    Outcome outcome;
    outcome.ok = false;
    outcome.why = why;
    return outcome;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

/// The design every entry works on.
inline const std::string& SocText() {
    static const std::string text = ReadFile(std::string(DIREDOZ_EXAMPLES) + "/soc.json");
    return text;
}

// Texts that compare grids ------------------------------------------------------------------

/// The sorted qualified names of a pin set, joined by spaces ("-" for an empty pointer).
inline std::string Names(const Diredoz::GxPinSet& pins) {
    std::vector<std::string> names;
    for (const auto& pin : pins) {
        names.push_back(pin ? pin->GetQualifiedName(false) : "-");
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

inline std::string Names(const std::shared_ptr<Diredoz::GxPinSet>& pins) {
    return pins ? Names(*pins) : "(no set)";
}

/// A field's buckets as "value[pins|shown]", sorted by value: display order is left out.
inline std::string Buckets(const std::shared_ptr<Diredoz::GxField>& field) {
    if (!field) {
        return "(no field)";
    }
    std::vector<std::string> buckets;
    for (const Diredoz::GxBucketView& bucket : Diredoz::GxFieldView(field).GetBuckets()) {
        buckets.push_back(bucket.GetValue() + "[" + Names(bucket.GetPins()) + "|" +
                          Names(bucket.GetShownPins()) + "]");
    }
    std::sort(buckets.begin(), buckets.end());
    std::string text;
    for (const auto& bucket : buckets) {
        text += (text.empty() ? "" : " ") + bucket;
    }
    return text;
}

/// The buckets of every field of both axes, one line per field.
inline std::string AxisBuckets(const std::shared_ptr<Diredoz::GxLayout>& layout) {
    std::string text;
    if (const auto& rows = layout->GetHorizontalFields()) {
        for (const auto& field : *rows) {
            text += "left " + (field ? field->GetName() : "-") + ": " + Buckets(field) + "\n";
        }
    }
    if (const auto columns = layout->GetInstanceFields("")) {
        for (const auto& field : *columns) {
            text += "top " + (field ? field->GetName() : "-") + ": " + Buckets(field) + "\n";
        }
    }
    return text;
}

/// What the pins of a layout are: the pins of both axes and the buckets of their fields.
inline std::string LayoutPins(const std::shared_ptr<Diredoz::GxLayout>& layout) {
    return "left: " + Names(layout->GetLeftPins()) + "\ntop: " + Names(layout->GetTopPins()) +
           "\n" + AxisBuckets(layout);
}

/// The process-wide name map as "name=pin" lines.
inline std::string NameMapText() {
    std::string text;
    for (const auto& entry : *Diredoz::GxPinNameMap::GetMap()) {
        text +=
            entry.first + "=" + (entry.second ? entry.second->GetQualifiedName(false) : "-") + "\n";
    }
    return text;
}

// Sessions ------------------------------------------------------------------------------------

/// Feeds every grid event into a layout as an editor does: both axes get the added and changed
/// pins, less the constant pins unless the rows group by net.
class LayoutFollower : public Diredoz::GxGridClient {
public:
    LayoutFollower(std::shared_ptr<Diredoz::DiRedoz> grid,
                   std::shared_ptr<Diredoz::GxLayout> layout)
        : GxGridClient(std::move(grid)) {
        AddLayout(std::move(layout), false);
    }
};

/// A design read from a design text, its grid model, and a net layout that follows the grid.
struct Session {
    explicit Session(const std::string& designText)
        : core(std::make_shared<VxengineCore>()), design(Vxmodel::VxModel::Get(core)) {
        Designio::LoadOptions quiet;
        quiet.progress = nullptr;
        Designio::ReadDesignText(designText, "design", *design, quiet);
        grid = Diredoz::DiRedoz::GetModel(core);
        layout = Diredoz::GxLayout::GetDefaultNetLayout(grid, false);
        follower = std::make_unique<LayoutFollower>(grid, layout);
        grid->Syncronize(true);
    }

    /// What a refused batch must leave alone and what a fresh load must give: the grid's pins
    /// and the layout's buckets with their pins, compared by value and pin names.
    std::string GridText() const {
        return "grid: " + Names(grid->GetEnabledPins()) + "\n" + LayoutPins(layout);
    }

    std::shared_ptr<VxengineCore> core;
    std::shared_ptr<Vxmodel::VxModel> design;
    std::shared_ptr<Diredoz::DiRedoz> grid;
    std::shared_ptr<Diredoz::GxLayout> layout;
    std::unique_ptr<LayoutFollower> follower;
};

/// The design of examples/soc.json and its grid, made once: the layout entries read texts
/// against it and never change the design.
inline Session& SocSession() {
    static Session session(SocText());
    return session;
}

/// The layout fed with the grid's enabled pins on both axes, as an editor feeds a new layout.
inline std::shared_ptr<Diredoz::GxLayout> Fed(const std::shared_ptr<Diredoz::GxLayout>& layout) {
    const auto grid = SocSession().grid;
    const auto pins = layout->RemoveConstPins(grid->GetEnabledPins());
    layout->AddLeftPins(pins);
    layout->AddTopPins(pins);
    return layout;
}

/// Asks a layout what an editor asks before editing it: may each kind join the rows, may the
/// first row field move or leave, and (unless left out: a copy has fresh filters) is anything
/// collapsed. Answers the replies as a text.
inline std::string EditingAnswers(const std::shared_ptr<Diredoz::GxLayout>& layout,
                                  bool collapsed = true) {
    std::string text = layout->IsNetView() ? "net view:" : "instance view:";
    const Diredoz::GxFieldArray& rows = layout->GetHorizontalFields();
    for (int kind = Diredoz::GxField::Net; kind <= Diredoz::GxField::DrcOrder; ++kind) {
        text += layout->CanAddField(static_cast<Diredoz::GxField::FieldType>(kind), rows, -1)
                    ? " +"
                    : " -";
    }
    if (collapsed) {
        text += Diredoz::GxLayout::ContainsCollapsed(0, rows) ? " collapsed" : " open";
    }
    if (rows && !rows->empty()) {
        text += layout->CanDeleteField(rows->front(), rows) ? " deletable" : " kept";
        text +=
            layout->CanMoveField(rows, 0, static_cast<int>(rows->size())) ? " movable" : " fixed";
    }
    return text;
}

/// The orders of an array, which must be 0, 1, 2, ... along it.
inline bool NumberedInOrder(const Diredoz::GxFieldArray& array) {
    if (!array) {
        return true;
    }
    for (std::size_t i = 0; i < array->size(); ++i) {
        if (!(*array)[i] || (*array)[i]->GetOrder() != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

// Layout text ----------------------------------------------------------------------------------

/// Reads the bytes as a layout text. A refused text throws GxArchiveError and leaves a fed
/// layout as it was; an accepted one writes a text that reads back and writes the same, with
/// its rows numbered 0..n-1, and its copies behave like it when fed and edited.
inline Outcome LayoutTextInput(const std::uint8_t* data, std::size_t size) {
    QelAssertionCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Session& soc = SocSession();
    static const std::shared_ptr<Diredoz::GxLayout> bystander =
        Fed(Diredoz::GxLayout::GetDefaultInstanceLayout(soc.grid, false));
    const std::string bystanderText = bystander->ToXML() + LayoutPins(bystander) + NameMapText();

    std::shared_ptr<Diredoz::GxLayout> layout;
    try {
        layout = Diredoz::GxLayout::FromXML(soc.grid, text);
    } catch (const Diredoz::GxArchiveError&) {
        if (bystander->ToXML() + LayoutPins(bystander) + NameMapText() != bystanderText) {
            return Failed("a refused layout text changed another layout or the name map");
        }
        return Refused();
    } catch (const std::exception& error) {
        return Failed(std::string("a layout text refused with another error: ") + error.what());
    }
    if (!layout) {
        return Failed("FromXML answered no layout and threw nothing");
    }
    const std::string first = layout->ToXML();
    std::shared_ptr<Diredoz::GxLayout> again;
    try {
        again = Diredoz::GxLayout::FromXML(soc.grid, first);
    } catch (const std::exception& error) {
        return Failed(std::string("a written layout text does not read back: ") + error.what() +
                      "\n" + first);
    }
    const std::string second = again->ToXML();
    if (second != first) {
        return Failed("a written layout text reads back into another text:\n" + first + "\n" +
                      second);
    }
    if (!NumberedInOrder(layout->GetHorizontalFields())) {
        return Failed("a read layout's rows are not numbered 0..n-1");
    }

    // The restored layout and its copies in use: fed, asked before editing, and written.
    const std::shared_ptr<Diredoz::GxLayout> copy = layout->Clone();
    const std::string answers = EditingAnswers(layout);
    if (EditingAnswers(again) != answers) {
        return Failed("a layout read back from its own text edits differently");
    }
    if (EditingAnswers(copy, false) != EditingAnswers(layout, false)) {
        return Failed("a copy of a read layout edits differently: " + EditingAnswers(copy, false) +
                      " against " + EditingAnswers(layout, false));
    }
    Fed(layout);
    Fed(again);
    if (AxisBuckets(again) != AxisBuckets(layout)) {
        return Failed("a layout read back from its own text groups the pins differently");
    }
    // Feeding the top axis makes its array (and the map) when the text held none: that much
    // changes, and nothing else.
    const std::shared_ptr<Diredoz::GxLayout> unfed = Diredoz::GxLayout::FromXML(soc.grid, first);
    unfed->GetInstanceFields("");
    if (layout->ToXML() != unfed->ToXML()) {
        return Failed("feeding pins changed a layout's text");
    }
    if (bystander->ToXML() + LayoutPins(bystander) + NameMapText() != bystanderText) {
        return Failed("reading a layout text changed another layout or the name map");
    }
    return Accepted();
}

// Hidden-pin text ------------------------------------------------------------------------------

/// A default layout of the design, fed: the net layout for an even choice, else the instance
/// layout (whose rows hide the constant pins).
inline std::shared_ptr<Diredoz::GxLayout> FedDefault(bool net) {
    const auto grid = SocSession().grid;
    return Fed(net ? Diredoz::GxLayout::GetDefaultNetLayout(grid, false)
                   : Diredoz::GxLayout::GetDefaultInstanceLayout(grid, false));
}

/// Applies the bytes as a hidden-pin text to a fed default layout (net rows for an even size,
/// instance rows for an odd one). A refused text throws GxArchiveError and changes neither axis
/// nor the name map; an accepted one, written back, hides the same pins on a fresh layout and
/// writes the same text there.
inline Outcome HiddenPinsInput(const std::uint8_t* data, std::size_t size) {
    QelAssertionCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool net = size % 2 == 0;
    const std::shared_ptr<Diredoz::GxLayout> layout = FedDefault(net);

    // A name map that no layout would fill, so that a refill shows.
    const auto map = Diredoz::GxPinNameMap::GetMap();
    map->clear();
    map->insert({"(before the text)", *layout->GetLeftPins()->begin()});
    const std::string before = LayoutPins(layout) + NameMapText();

    try {
        layout->HideUsingFilter(text);
    } catch (const Diredoz::GxArchiveError&) {
        const std::string after = LayoutPins(layout) + NameMapText();
        if (after != before) {
            return Failed("a refused hidden-pin text changed the layout or the name map:\n" +
                          before + "\nbecame\n" + after);
        }
        return Refused();
    } catch (const std::exception& error) {
        return Failed(std::string("a hidden-pin text refused with another error: ") + error.what());
    }
    const std::string written = layout->GetFilterXML();
    const std::shared_ptr<Diredoz::GxLayout> fresh = FedDefault(net);
    try {
        fresh->HideUsingFilter(written);
    } catch (const std::exception& error) {
        return Failed(std::string("a written hidden-pin text does not read back: ") + error.what() +
                      "\n" + written);
    }
    if (fresh->GetFilterXML() != written) {
        return Failed("a written hidden-pin text reads back into another text:\n" + written + "\n" +
                      fresh->GetFilterXML());
    }
    if (LayoutPins(fresh) != LayoutPins(layout)) {
        return Failed("a written hidden-pin text hides other pins:\n" + LayoutPins(layout) +
                      "\nagainst\n" + LayoutPins(fresh));
    }
    return Accepted();
}

// Layout document ------------------------------------------------------------------------------

/// A file name of this process for the document entry: in memory where the system has a
/// shared-memory folder (documents are written safely, which is slow on a disk), else in
/// TMPDIR or /tmp.
inline std::string TempPath(const std::string& what) {
    const char* folder = std::getenv("TMPDIR");
    std::string base = folder && *folder ? folder : "/tmp";
    if (::access("/dev/shm", W_OK | X_OK) == 0) {
        base = "/dev/shm";
    }
    return base + "/diredoz-fuzz-" + std::to_string(::getpid()) + "-" + what + ".xml";
}

/// Writes the layout with the document and answers the file's bytes (empty on failure, with
/// why set).
inline std::string WrittenDocument(Diredoz::GxPersistLayoutDoc& document,
                                   const std::shared_ptr<Diredoz::GxLayout>& layout,
                                   const std::string& path, std::string& why) {
    try {
        document.Write(layout, path);
    } catch (const std::exception& error) {
        why = std::string("a read layout cannot be written: ") + error.what();
        return std::string();
    }
    return ReadFile(path);
}

/// Reads the bytes as a layout document. A refused file throws PersistError and the document
/// object still writes and reads a layout as before; a layout read writes a document that
/// reads back and writes the same bytes, and both layouts group the design's pins alike.
inline Outcome LayoutDocInput(const std::uint8_t* data, std::size_t size) {
    QelAssertionCapture quiet;
    const std::string input = TempPath("input");
    const std::string out1 = TempPath("first");
    const std::string out2 = TempPath("second");
    struct Cleanup {
        std::vector<std::string> paths;
        ~Cleanup() {
            for (const auto& path : paths) {
                std::remove(path.c_str());
            }
        }
    } cleanup{{input, out1, out2}};
    if (!WriteFile(input, std::string(reinterpret_cast<const char*>(data), size))) {
        return Failed("cannot write " + input);
    }

    Diredoz::GxPersistLayoutDoc document;
    std::shared_ptr<Diredoz::GxLayout> layout;
    bool refused = false;
    try {
        layout = document.Read(input);
    } catch (const PersistError&) {
        refused = true;
    } catch (const std::exception& error) {
        return Failed(std::string("a layout document refused with another error: ") + error.what());
    }
    if (refused || !layout) {
        // The same document object still writes and reads a layout exactly.
        static const std::shared_ptr<Diredoz::GxLayout> known =
            Diredoz::GxLayout::GetDefaultInstanceLayout(nullptr, true);
        std::string why;
        const std::string bytes = WrittenDocument(document, known, out1, why);
        std::shared_ptr<Diredoz::GxLayout> back;
        try {
            back = document.Read(out1);
        } catch (const std::exception& error) {
            return Failed(std::string("after a refused document, a written one does not "
                                      "read back: ") +
                          error.what());
        }
        if (bytes.empty() || !back || WrittenDocument(document, back, out2, why) != bytes) {
            return Failed("after a refused document, a written one reads back otherwise " + why);
        }
        return refused ? Refused() : Accepted();
    }

    std::string why;
    const std::string first = WrittenDocument(document, layout, out1, why);
    if (first.empty()) {
        return Failed(why);
    }
    std::shared_ptr<Diredoz::GxLayout> again;
    try {
        again = document.Read(out1);
    } catch (const std::exception& error) {
        return Failed(std::string("a written layout document does not read back: ") + error.what() +
                      "\n" + first);
    }
    if (!again) {
        return Failed("a written layout document holds no layout:\n" + first);
    }
    const std::string second = WrittenDocument(document, again, out2, why);
    if (second != first) {
        return Failed("a written layout document reads back into another document:\n" + first +
                      "\n" + second + why);
    }
    if (!NumberedInOrder(layout->GetHorizontalFields())) {
        return Failed("a read layout's rows are not numbered 0..n-1");
    }
    layout->SetModel(SocSession().grid);
    again->SetModel(SocSession().grid);
    if (EditingAnswers(again) != EditingAnswers(layout)) {
        return Failed("a layout read back from its own document edits differently");
    }
    Fed(layout);
    Fed(again);
    if (AxisBuckets(again) != AxisBuckets(layout)) {
        return Failed("a layout read back from its own document groups the pins differently");
    }
    return Accepted();
}

// Edits file -------------------------------------------------------------------------------------

/// Most batches an input may hold; the rest is left out.
constexpr std::size_t kMaxBatches = 16;

/// Whether an argument names a bus range or bit wide enough to make a run slow (a five-digit
/// number inside brackets).
inline bool WideRange(const std::string& argument) {
    if (argument.find('[') == std::string::npos) {
        return false;
    }
    int digits = 0;
    for (const char c : argument) {
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        if (digits >= 5) {
            return true;
        }
    }
    return false;
}

/// Applies the bytes as an edits file to the design of examples/soc.json, with its grid model
/// and a net layout following it. A refused batch leaves the design text, the grid's pins and
/// the layout's buckets as they were; after the accepted batches, the grid and the buckets are
/// those of a fresh load of the edited design (display order left out).
inline Outcome EditsInput(const std::uint8_t* data, std::size_t size) {
    QelAssertionCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Designio::EditBatch> batches;
    try {
        batches = Designio::ParseEdits(text, "input");
    } catch (const Designio::DesignError&) {
        return Refused();
    } catch (const std::exception& error) {
        return Failed(std::string("an edits text refused with another error: ") + error.what());
    }
    if (batches.size() > kMaxBatches) {
        batches.resize(kMaxBatches);
    }
    for (const auto& batch : batches) {
        for (const auto& command : batch.commands) {
            if (std::any_of(command.arguments.begin(), command.arguments.end(), WideRange)) {
                return Refused();
            }
        }
    }

    Session session(SocText());
    bool anyAccepted = false;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const std::string designBefore = Designio::WriteDesignText(*session.design);
        const std::string gridBefore = session.GridText();
        try {
            Designio::ApplyBatch(*session.design, batches[i]);
            anyAccepted = true;
        } catch (const Designio::DesignError&) {
            if (Designio::WriteDesignText(*session.design) != designBefore) {
                return Failed("refused batch " + std::to_string(i + 1) + " changed the design");
            }
            if (session.GridText() != gridBefore) {
                return Failed("refused batch " + std::to_string(i + 1) + " changed the grid:\n" +
                              gridBefore + "\nbecame\n" + session.GridText());
            }
        } catch (const std::exception& error) {
            return Failed("batch " + std::to_string(i + 1) +
                          " refused with another error: " + error.what());
        }
    }
    if (!anyAccepted) {
        return batches.empty() ? Accepted() : Refused();
    }

    const std::string edited = Designio::WriteDesignText(*session.design);
    std::unique_ptr<Session> fresh;
    try {
        fresh = std::make_unique<Session>(edited);
    } catch (const std::exception& error) {
        return Failed(std::string("the edited design does not read back: ") + error.what());
    }
    if (fresh->GridText() != session.GridText()) {
        return Failed("the grid after the edits is not that of a fresh load:\n" +
                      session.GridText() + "\nagainst\n" + fresh->GridText());
    }
    return Accepted();
}

}  // namespace LayoutFuzz
