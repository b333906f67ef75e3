// Design input and output: reading edits files line by line and applying their batches, each
// tried first on a copy of the parts of the design it names.
#include "EditsFile.h"
#include "DesignData.h"
#include "JsonSupport.h"

#include "VxModel.h"

#include <memory>
#include <set>
#include <stdexcept>

namespace Designio {

using namespace Vxmodel;

namespace {

/// What an argument must be, as far as a line alone can tell.
enum class Arg { Name, Direction, Range, Value, Switch };

/// One command of the edits file: its word and its arguments.
struct CommandSyntax {
    // Each entry is found by exact word in FindCommand, and ParseLine checks the words after it
    // against args, one Arg per position.
    const char* word;       // the command word
    // The size of this list is the exact number of arguments a line must give; ParseLine rejects
    // both too few and too many.
    std::vector<Arg> args;  // what each argument must be
    // Used only in the argument-count error, so it must match the order of args.
    const char* usage;      // the arguments as the documentation names them
};

// The table is built once, on the first call, as a function-local static, so the pointers
// FindCommand returns into it stay valid for the rest of the run.
const std::vector<CommandSyntax>& Commands() {
    static const std::vector<CommandSyntax> commands = {
        {"add-instance", {Arg::Name}, "INSTANCE"},
        {"remove-instance", {Arg::Name}, "INSTANCE"},
        {"rename-instance", {Arg::Name, Arg::Name}, "INSTANCE NEW-NAME"},
        {"add-pin", {Arg::Name, Arg::Name, Arg::Direction}, "INSTANCE PIN DIRECTION"},
        {"add-bus",
         {Arg::Name, Arg::Name, Arg::Range, Arg::Direction},
         "INSTANCE PIN RANGE DIRECTION"},
        {"add-slice", {Arg::Name, Arg::Name, Arg::Range}, "INSTANCE BUS RANGE"},
        {"remove-pin", {Arg::Name, Arg::Name}, "INSTANCE PIN"},
        {"rename-pin", {Arg::Name, Arg::Name, Arg::Name}, "INSTANCE PIN NEW-NAME"},
        {"add-net", {Arg::Name}, "NET"},
        {"remove-net", {Arg::Name}, "NET"},
        {"rename-net", {Arg::Name, Arg::Name}, "NET NEW-NAME"},
        {"connect", {Arg::Name, Arg::Name, Arg::Name}, "INSTANCE PIN NET"},
        {"disconnect", {Arg::Name, Arg::Name}, "INSTANCE PIN"},
        {"expose", {Arg::Name, Arg::Name}, "INSTANCE PIN"},
        {"hide", {Arg::Name, Arg::Name}, "INSTANCE PIN"},
        {"tie", {Arg::Name, Arg::Name, Arg::Value}, "INSTANCE PIN VALUE"},
        {"untie", {Arg::Name, Arg::Name}, "INSTANCE PIN"},
        {"set-direction", {Arg::Name, Arg::Name, Arg::Direction}, "INSTANCE PIN DIRECTION"},
        {"set-open", {Arg::Name, Arg::Name, Arg::Switch}, "INSTANCE PIN on|off"},
        {"set-inverted", {Arg::Name, Arg::Name, Arg::Switch}, "INSTANCE PIN on|off"},
    };
    return commands;
}

// A linear, case-sensitive search; an unknown word gives nullptr, which ParseLine reports with the
// line number.
const CommandSyntax* FindCommand(const std::string& word) {
    for (const CommandSyntax& syntax : Commands()) {
        if (word == syntax.word) {
            return &syntax;
        }
    }
    return nullptr;
}

// Every parse and edit error goes through here, so messages read "source:line: message", for
// example "edits.txt:4: an empty name".
[[noreturn]] void FailAt(const std::string& source, int line, const std::string& message) {
    throw DesignError(source + ":" + std::to_string(line) + ": " + message);
}

/// The words of a line: separated by blanks, "double quoted" with \" and \\ inside quotes,
/// and ended by a # that starts a word.
std::vector<std::string> Words(const std::string& text, const std::string& source, int line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Newline is not among the blanks because ParseEdits has already split the text into
        // lines.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
            continue;
        }
        // A # counts only where a word would start; in an unquoted word such as a#b it stays part
        // of the word, and inside quotes it is literal.
        if (c == '#') {
            break;
        }
        std::string word;
        // Quotes let a name hold blanks or a leading #; "" gives an empty word, which ParseLine
        // rejects wherever a name is expected.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char d = text[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
                    word += text[i++];
                    continue;
                }
                word += d;
            }
            if (!closed) {
                FailAt(source, line, "a quoted word is not closed");
            }
            // After the closing quote only a space, tab, CR or the end of the line may follow, so
            // "x"y and "x"# both fail.
            if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                FailAt(source, line, "a quoted word runs on into the next");
            }
        } else {
            // An unquoted word runs to the next blank, so a quote inside it, as in a"b, is an
            // ordinary character.
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
                   text[i] != '\v' && text[i] != '\f') {
                word += text[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool IsDirection(const std::string& text) {
    return text == "input" || text == "output" || text == "inout" || text == "unknown";
}

// "unknown" gives a default-constructed VxDirection instead of going to FromString; the other
// three words pass IsDirection first.
VxDirection DirectionOf(const std::string& text) {
    return text == "unknown" ? VxDirection() : VxDirection::FromString(text);
}

// words must not be empty; ParseEdits calls this only for lines that have at least one word.
EditCommand ParseLine(const std::vector<std::string>& words, const std::string& source, int line) {
    const CommandSyntax* syntax = FindCommand(words[0]);
    if (!syntax) {
        FailAt(source, line, "unknown command '" + words[0] + "'");
    }
    // For example, "connect u1 a" fails with "connect takes 3 arguments (INSTANCE PIN NET), not
    // 2".
    if (words.size() - 1 != syntax->args.size()) {
        FailAt(source, line,
               words[0] + " takes " + std::to_string(syntax->args.size()) + " argument" +
                   (syntax->args.size() == 1 ? "" : "s") + " (" + syntax->usage + "), not " +
                   std::to_string(words.size() - 1));
    }
    EditCommand command;
    command.command = words[0];
    command.source = source;
    command.line = line;
    // Only the form of each argument is checked here; whether an instance, pin or net exists is
    // found out only when Editor applies the command.
    for (std::size_t i = 0; i < syntax->args.size(); ++i) {
        const std::string& word = words[i + 1];
        switch (syntax->args[i]) {
        case Arg::Name:
            if (word.empty()) {
                FailAt(source, line, "an empty name");
            }
            // The limit counts bytes, not characters, so a multibyte name reaches it sooner.
            if (word.size() > Json::kMaxNameLength) {
                FailAt(source, line,
                       "a name of " + std::to_string(word.size()) + " bytes, longer than the " +
                           std::to_string(Json::kMaxNameLength) + " bytes a name may have");
            }
            break;
        case Arg::Direction:
            if (!IsDirection(word)) {
                FailAt(source, line,
                       "'" + word + "' is not a direction (input, output, inout, unknown)");
            }
            break;
        case Arg::Range:
            if (!VxBusRange(word).IsValid()) {
                FailAt(source, line, "'" + word + "' is not a range such as [7:0]");
            }
            break;
        case Arg::Value:
            // One or more 0 and 1 digits, such as 0101; whether the width fits the pin is left to
            // TiePin.
            if (word.empty() || word.find_first_not_of("01") != std::string::npos) {
                FailAt(source, line, "'" + word + "' is not a value of binary digits");
            }
            break;
        case Arg::Switch:
            if (word != "on" && word != "off") {
                FailAt(source, line, "'" + word + "' is not on or off");
            }
            break;
        }
        command.arguments.push_back(word);
    }
    return command;
}

/// An edit that names something the design does not have.
class Missing : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Carries out edit commands on one model.
class Editor {
public:
    // Holds only a reference, so the model must outlive the Editor.
    explicit Editor(VxModel& model) : model_(model) {}

    // Indexes arguments without checking them, relying on ParseLine's count check; the lookups
    // throw Missing, while the model's own refusals surface as std::invalid_argument in Run.
    void Apply(const EditCommand& command) {
        const std::string& word = command.command;
        const std::vector<std::string>& a = command.arguments;
        if (word == "add-instance") {
            model_.AddInstance(a[0]);
        } else if (word == "remove-instance") {
            model_.RemoveInstance(Instance(a[0]));
        } else if (word == "rename-instance") {
            model_.RenameInstance(Instance(a[0]), a[1]);
        } else if (word == "add-pin" || word == "add-bus") {
            std::shared_ptr<VxInstance> instance = Instance(a[0]);
            const bool bus = word == "add-bus";
            const VxDirection direction = DirectionOf(bus ? a[3] : a[2]);
            const VxBusRange range = bus ? VxBusRange(a[2]) : VxBusRange();
            if (instance->IsTop()) {
                model_.AddPort(a[1], direction, range);
            } else if (bus) {
                model_.AddBusPin(instance, a[1], range, direction);
            } else {
                model_.AddScalarPin(instance, a[1], direction);
            }
        } else if (word == "add-slice") {
            std::shared_ptr<VxPinBase> pin = Pin(a[0], a[1]);
            // Pin can also return a slice or a bus bit, which this cast rejects as "not a bus".
            auto bus = std::dynamic_pointer_cast<VxBusPin>(pin);
            if (!bus) {
                throw Missing("pin '" + pin->GetName(false) + "' is not a bus");
            }
            model_.AddSlice(bus, VxBusRange(a[2]));
        } else if (word == "remove-pin") {
            model_.RemovePin(Pin(a[0], a[1]));
        } else if (word == "rename-pin") {
            model_.RenamePin(Pin(a[0], a[1]), a[2]);
        } else if (word == "add-net") {
            model_.AddNet(a[0]);
        } else if (word == "remove-net") {
            model_.RemoveNet(Net(a[0]));
        } else if (word == "rename-net") {
            model_.RenameNet(Net(a[0]), a[1]);
        } else if (word == "connect") {
            model_.Connect(Pin(a[0], a[1]), Net(a[2]));
        } else if (word == "disconnect") {
            model_.Disconnect(Pin(a[0], a[1]));
        } else if (word == "expose" || word == "hide") {
            model_.ExposePin(Pin(a[0], a[1]), word == "expose");
        } else if (word == "tie") {
            model_.TiePin(Pin(a[0], a[1]), a[2]);
        } else if (word == "untie") {
            model_.UntiePin(Pin(a[0], a[1]));
        } else if (word == "set-direction") {
            model_.SetDirection(Pin(a[0], a[1]), DirectionOf(a[2]));
        } else if (word == "set-open") {
            model_.SetOpen(Pin(a[0], a[1]), a[2] == "on");
        } else if (word == "set-inverted") {
            model_.SetInverted(Pin(a[0], a[1]), a[2] == "on");
        } else {
            // Only commands built outside ParseLine can reach this branch.
            throw Missing("unknown command '" + word + "'");
        }
    }

private:
    std::shared_ptr<VxInstance> Instance(const std::string& name) const {
        std::shared_ptr<VxInstance> instance = model_.FindInstance(name);
        if (!instance) {
            throw Missing("no instance named '" + name + "'");
        }
        return instance;
    }

    std::shared_ptr<VxNetBase> Net(const std::string& name) const {
        std::shared_ptr<VxNetBase> net = model_.FindNet(name);
        if (!net) {
            throw Missing("no net named '" + name + "'");
        }
        return net;
    }

    /// An own pin by its name; else "BUS[7:0]" names a slice of an own bus and "BUS[3]" a
    /// slice [3:3] or else a bit.
    std::shared_ptr<VxPinBase> Pin(const std::string& instanceName, const std::string& name) const {
        std::shared_ptr<VxInstance> instance = Instance(instanceName);
        // An exact name is tried first, so a pin whose own name contains brackets is found before
        // the name is split.
        if (std::shared_ptr<VxPinBase> pin = instance->FindPinByName(name).lock()) {
            return pin;
        }
        const std::size_t bracket = name.find('[');
        // bracket > 0 keeps a name like "[3]", which has no bus part, from being split; "d[7:0]"
        // splits into bus "d" and range "[7:0]".
        if (bracket != std::string::npos && bracket > 0) {
            const VxBusRange range(name.substr(bracket));
            auto bus = std::dynamic_pointer_cast<VxBusPin>(
                instance->FindPinByName(name.substr(0, bracket)).lock());
            if (bus && range.IsValid()) {
                // An existing slice with an equal range takes precedence, so "d[3]" yields a slice
                // [3:3] if there is one.
                for (const std::shared_ptr<VxSlicePin>& slice : bus->GetSlices()) {
                    if (slice->GetBusRange() == range) {
                        return slice;
                    }
                }
                const VxBusRange& busRange = bus->GetBusRange();
                const int index = range.GetFirst();
                // A single bit inside the bus is counted from the range's first bound: with first
                // bound 7, as in [7:0], bit 5 is member 7-5 = 2; with first bound 0, as in [0:7],
                // it is member 5.
                if (range.GetFirst() == range.GetSecond() && index >= busRange.GetLow() &&
                    index <= busRange.GetHigh()) {
                    const int position = index >= busRange.GetFirst() ? index - busRange.GetFirst()
                                                                      : busRange.GetFirst() - index;
                    return bus->GetScalarMembers()[static_cast<std::size_t>(position)];
                }
            }
        }
        // This also covers a multi-bit range with no matching slice and a bit outside the bus.
        throw Missing("instance '" + instanceName + "' has no pin '" + name + "'");
    }

    VxModel& model_;  // the model edited
};

/// Names an edit in a message: its command and arguments.
std::string Describe(const EditCommand& command) {
    // For example, "connect u1 a n1"; quotes are not put back, so a name with blanks shows bare.
    std::string text = command.command;
    for (const std::string& argument : command.arguments) {
        text += ' ';
        text += argument;
    }
    return text;
}

/// Applies each command of a batch, turning a refusal into DesignError at its line.
void Run(VxModel& model, const EditBatch& batch) {
    // Commands run in order, and the first failure stops the batch with the earlier ones of the
    // batch already applied to this model.
    Editor editor(model);
    for (const EditCommand& command : batch.commands) {
        try {
            editor.Apply(command);
        } catch (const Missing& error) {
            FailAt(command.source, command.line, Describe(command) + ": " + error.what());
        } catch (const std::invalid_argument& error) {
            FailAt(command.source, command.line,
                   Describe(command) + ": the design refused the edit: " + error.what());
        }
    }
}

}  // namespace

std::vector<EditBatch> ParseEdits(const std::string& text, const std::string& sourceName) {
    // Starts with one empty batch for commands to fill; an empty batch at the end is dropped
    // below.
    std::vector<EditBatch> batches(1);
    int line = 0;
    std::size_t start = 0;
    // Using <= handles a last line with no newline, and text ending in a newline yields one more,
    // blank line; empty text is a single blank line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        ++line;
        const std::string lineText = text.substr(start, end - start);
        const bool blank = lineText.find_first_not_of(" \t\r\v\f") == std::string::npos;
        // Words still runs on blank lines, and a line holding only a comment gives no words
        // without being blank, so it neither adds a command nor ends a batch.
        const std::vector<std::string> words = Words(lineText, sourceName, line);
        // A blank line or "batch" alone ends the batch, and so does "batch" in quotes, since Words
        // removes them; repeated separators make no empty batches because a new one starts only
        // after a non-empty one.
        if (blank || (words.size() == 1 && words[0] == "batch")) {
            if (!batches.back().commands.empty()) {
                batches.emplace_back();
            }
        } else if (!words.empty()) {
            batches.back().commands.push_back(ParseLine(words, sourceName, line));
        }
        start = end + 1;
    }
    // Empty text or text of separators and comments gives no batches at all.
    if (batches.back().commands.empty()) {
        batches.pop_back();
    }
    return batches;
}

std::vector<EditBatch> ReadEdits(const std::string& path) {
    // The path becomes the source name in every error message.
    return ParseEdits(Json::ReadFile(path), path);
}

void ApplyBatch(VxModel& model, const EditBatch& batch) {
    if (batch.commands.empty()) {
        return;
    }
    // The trial copy holds the top instance and every instance the batch names with all their
    // pins; the other instances are there by name only, and the nets by name.
    std::set<std::string> named;
    for (const EditCommand& command : batch.commands) {
        // Only add-net, remove-net and rename-net take a net as their first argument; every other
        // command's first argument is an instance to copy in full.
        const bool instanceFirst = command.command.find("-net") == std::string::npos;
        if (instanceFirst && !command.arguments.empty()) {
            named.insert(command.arguments[0]);
        }
    }
    auto trial = std::make_shared<VxModel>();
    // The captured design holds only what the named set calls for, so the trial costs far less
    // than a full copy.
    Data::BuildDesign(Data::CaptureDesign(model, &named), "the design", *trial, nullptr);
    // Any failing command throws DesignError here, before the real model is touched.
    Run(*trial, batch);

    // Constructed just before the real run and left in scope through it; the trial run has none.
    VxUpdateBatch updates(model);
    Run(model, batch);
}

}  // namespace Designio
