// Design input and output: reading and writing the design file's JSON text.
#include "DesignJson.h"
#include "DesignDocuments.h"
#include "DesignFile.h"
#include "JsonSupport.h"

#include <cstring>

namespace Designio {

using namespace Data;
using Json::Where;
using Vxmodel::VxBusIfcPin;
using Vxmodel::VxBusRange;
using Vxmodel::VxDirection;
using Vxmodel::VxInstance;

namespace {

/// Where a pin object stands, which decides the keys it may have.
enum class PinPlace { Port, Instance, Member };

// The array index is the direction code. Direction reads a name back as its index, for example
// "output" gives code 2, and Writer writes codes 1 to 3 by these names.
const char* const kDirectionNames[] = {"unknown", "input", "output", "inout"};

// Reads a parsed design document into plain DesignData. Each method checks the JSON type and keys
// of its value through check_, which fails with the Where path of the value. The only state is
// check_.
class Reader {
public:
    explicit Reader(const std::string& source) : check_(source) {}

    // The format and version are checked before anything else is read. When "top" is absent, the
    // default "top" of DesignData stays. Ports, instances and nets are each optional and are read
    // in array order.
    DesignData Root(const rapidjson::Value& root) {
        const Where where;
        check_.Object(root, where);
        check_.Keys(root, where, {"format", "version", "top", "ports", "instances", "nets"});
        const rapidjson::Value* format = Json::Checker::Find(root, "format");
        if (!format) {
            check_.Fail(where, "no \"format\" key: not a design file");
        }
        const Where formatWhere(where, "format");
        // The format must match exactly. For example, a design file with another format string
        // fails here at the path "format".
        if (check_.String(*format, formatWhere) != kDesignFormat) {
            check_.Fail(formatWhere, std::string("expected \"") + kDesignFormat + "\"");
        }
        const rapidjson::Value* version = Json::Checker::Find(root, "version");
        if (!version) {
            check_.Fail(where, "no \"version\" key");
        }
        const Where versionWhere(where, "version");
        const int number = check_.Int(*version, versionWhere);
        // Versions below 1 are refused, and so are versions newer than this reader's
        // kDesignVersion.
        if (number < 1 || number > kDesignVersion) {
            check_.Fail(versionWhere, "version " + std::to_string(number) +
                                          " is not one this reader knows (1 to " +
                                          std::to_string(kDesignVersion) + ")");
        }

        DesignData design;
        // Name does not refuse an empty string here; CheckDesign refuses empty names when it
        // checks the design as a whole.
        if (const rapidjson::Value* top = Json::Checker::Find(root, "top")) {
            design.top = Name(*top, Where(where, "top"));
        }
        ForEach(root, where, "ports", [&](const rapidjson::Value& value, const Where& at) {
            design.ports.push_back(Pin(value, at, PinPlace::Port));
        });
        ForEach(root, where, "instances", [&](const rapidjson::Value& value, const Where& at) {
            design.instances.push_back(Instance(value, at));
        });
        ForEach(root, where, "nets", [&](const rapidjson::Value& value, const Where& at) {
            design.nets.push_back(Name(value, at));
        });
        return design;
    }

private:
    /// Calls read for each element of the array under key, if the object has that key.
    template <typename F>
    void ForEach(const rapidjson::Value& object, const Where& where, const char* key, F&& read) {
        // A missing key is treated the same as an empty array: read is never called.
        const rapidjson::Value* array = Json::Checker::Find(object, key);
        if (!array) {
            return;
        }
        const Where arrayWhere(where, key);
        check_.Array(*array, arrayWhere);
        for (rapidjson::SizeType i = 0; i < array->Size(); ++i) {
            // Each element gets its index in its Where, so a fault names its place, such as the
            // third port.
            read((*array)[i], Where(arrayWhere, i));
        }
    }

    /// A string that must not be empty, as names and nets.
    std::string NonEmpty(const rapidjson::Value& value, const Where& where) {
        // Used directly for tie strings, which get no name-length check.
        std::string text = check_.String(value, where);
        if (text.empty()) {
            check_.Fail(where, "the string is empty");
        }
        return text;
    }

    /// The name of an instance, a pin or a net: a string no longer than a name may be.
    std::string Name(const rapidjson::Value& value, const Where& where) {
        // An empty string passes here; only the length limit from check_ is applied.
        std::string text = check_.String(value, where);
        check_.NameLength(text.size(), where);
        return text;
    }

    // An absent key fails at the object's path. A key that is present with an empty string passes,
    // as it does in Name.
    std::string RequiredName(const rapidjson::Value& object, const Where& where, const char* key) {
        const rapidjson::Value* value = Json::Checker::Find(object, key);
        if (!value) {
            check_.Fail(where, std::string("no \"") + key + "\" key");
        }
        return Name(*value, Where(where, key));
    }

    /// A net or a member's pin: a name that must not be empty.
    std::string NonEmptyName(const rapidjson::Value& value, const Where& where) {
        std::string text = NonEmpty(value, where);
        check_.NameLength(text.size(), where);
        return text;
    }

    VxBusRange Range(const rapidjson::Value& value, const Where& where) {
        const std::string text = check_.String(value, where);
        // The range is parsed from its label text; a label that VxBusRange marks invalid fails
        // with an example of the expected form.
        VxBusRange range(text);
        if (!range.IsValid()) {
            check_.Fail(where, "'" + text + "' is not a range such as \"[7:0]\"");
        }
        return range;
    }

    // When "kind" is absent, or is "normal", the default Normal kind is kept. Only "vcc" and "gnd"
    // change it.
    InstanceData Instance(const rapidjson::Value& value, const Where& where) {
        check_.Object(value, where);
        check_.Keys(value, where, {"name", "kind", "pins"});
        InstanceData instance;
        instance.name = RequiredName(value, where, "name");
        if (const rapidjson::Value* kind = Json::Checker::Find(value, "kind")) {
            const Where kindWhere(where, "kind");
            const std::string text = check_.String(*kind, kindWhere);
            if (text == "vcc") {
                instance.kind = VxInstance::Vcc;
            } else if (text == "gnd") {
                instance.kind = VxInstance::Gnd;
            } else if (text != "normal") {
                check_.Fail(kindWhere, "'" + text + "' is not \"normal\", \"vcc\" or \"gnd\"");
            }
        }
        ForEach(value, where, "pins", [&](const rapidjson::Value& pin, const Where& at) {
            instance.pins.push_back(Pin(pin, at, PinPlace::Instance));
        });
        return instance;
    }

    // Without a "kind" key, the kind is inferred from "range": {"name":"d","range":"[7:0]"} is
    // read as a Bus, and {"name":"c"} as a Scalar. Group and interface kinds are taken only for
    // instance pins, so ports and interface members can only be Scalar or Bus.
    PinData::Kind Kind(const rapidjson::Value& value, const Where& where, PinPlace place) {
        const rapidjson::Value* kind = Json::Checker::Find(value, "kind");
        if (!kind) {
            return Json::Checker::Find(value, "range") ? PinData::Bus : PinData::Scalar;
        }
        const Where kindWhere(where, "kind");
        const std::string text = check_.String(*kind, kindWhere);
        if (text == "scalar") {
            return PinData::Scalar;
        }
        if (text == "bus") {
            return PinData::Bus;
        }
        if (place == PinPlace::Instance && text == "group") {
            return PinData::Group;
        }
        if (place == PinPlace::Instance && text == "interface") {
            return PinData::Interface;
        }
        check_.Fail(kindWhere, "'" + text + "' is not a kind of pin taken here (" +
                                   (place == PinPlace::Instance
                                        ? "\"scalar\", \"bus\", \"group\" or \"interface\")"
                                        : "\"scalar\" or \"bus\")"));
    }

    // The kind is decided first because the keys a pin object may carry depend on both its kind
    // and its place. For example, "exposed" is listed only for interface members, and "range" only
    // for buses.
    PinData Pin(const rapidjson::Value& value, const Where& where, PinPlace place) {
        check_.Object(value, where);
        PinData pin;
        pin.kind = Kind(value, where, place);
        const bool member = place == PinPlace::Member;
        switch (pin.kind) {
        case PinData::Scalar:
            if (member) {
                check_.Keys(value, where,
                            {"name", "kind", "direction", "net", "exposed", "tie", "open",
                             "inverted", "pad", "conduit", "order", "drc"});
            } else {
                check_.Keys(value, where,
                            {"name", "kind", "direction", "net", "tie", "open", "inverted", "pad",
                             "conduit", "order", "drc"});
            }
            break;
        case PinData::Bus:
            if (member) {
                check_.Keys(value, where,
                            {"name", "kind", "direction", "range", "net", "exposed", "slices",
                             "bits", "tie", "open", "inverted", "pad", "conduit", "order", "drc"});
            } else {
                check_.Keys(value, where,
                            {"name", "kind", "direction", "range", "net", "slices", "bits", "tie",
                             "open", "inverted", "pad", "conduit", "order", "drc"});
            }
            break;
        case PinData::Group:
            check_.Keys(value, where,
                        {"name", "kind", "direction", "members", "tie", "open", "inverted", "pad",
                         "conduit", "order", "drc"});
            break;
        case PinData::Interface:
            check_.Keys(value, where,
                        {"name", "kind", "direction", "busType", "mode", "members", "tie", "open",
                         "inverted", "pad", "conduit", "order", "drc"});
            break;
        }

        // When "direction" is absent, the pin keeps the default-constructed VxDirection.
        pin.name = RequiredName(value, where, "name");
        if (const rapidjson::Value* direction = Json::Checker::Find(value, "direction")) {
            pin.direction = Direction(*direction, Where(where, "direction"));
        }
        // A Bus must have a range; for Scalar, Group and Interface pins the range is left at its
        // default.
        if (pin.kind == PinData::Bus) {
            const rapidjson::Value* range = Json::Checker::Find(value, "range");
            if (!range) {
                check_.Fail(where, "a bus has a \"range\" key");
            }
            pin.range = Range(*range, Where(where, "range"));
        }
        // A net that is present must be a non-empty name; an absent net leaves pin.net empty,
        // which means not connected.
        if (const rapidjson::Value* net = Json::Checker::Find(value, "net")) {
            pin.net = NonEmptyName(*net, Where(where, "net"));
        }
        if (const rapidjson::Value* exposed = Json::Checker::Find(value, "exposed")) {
            pin.exposed = check_.Bool(*exposed, Where(where, "exposed"));
        }
        // The state keys are read the same way for pins, slices and bits, through State.
        State(value, where, pin.state);

        ForEach(value, where, "slices", [&](const rapidjson::Value& slice, const Where& at) {
            pin.slices.push_back(Slice(slice, at));
        });
        ForEach(value, where, "bits", [&](const rapidjson::Value& bit, const Where& at) {
            pin.bits.push_back(Bit(bit, at));
        });
        // The "members" key means two things: for a Group it holds references to own pins, and for
        // an Interface it holds whole member pin objects.
        if (pin.kind == PinData::Group) {
            ForEach(value, where, "members", [&](const rapidjson::Value& ref, const Where& at) {
                pin.grouped.push_back(Member(ref, at));
            });
        }
        if (pin.kind == PinData::Interface) {
            // busType and mode are both optional. An absent busType stays empty, and an absent
            // mode, or "master", keeps the Master default.
            if (const rapidjson::Value* busType = Json::Checker::Find(value, "busType")) {
                pin.busType = check_.String(*busType, Where(where, "busType"));
            }
            if (const rapidjson::Value* mode = Json::Checker::Find(value, "mode")) {
                const Where modeWhere(where, "mode");
                const std::string text = check_.String(*mode, modeWhere);
                if (text == "slave") {
                    pin.mode = VxBusIfcPin::Slave;
                } else if (text != "master") {
                    check_.Fail(modeWhere, "'" + text + "' is not \"master\" or \"slave\"");
                }
            }
            ForEach(value, where, "members",
                    [&](const rapidjson::Value& memberPin, const Where& at) {
                        // Members are read with PinPlace::Member, so each member must be Scalar or
                        // Bus and may carry "exposed". An interface therefore cannot hold a group
                        // or another interface.
                        pin.members.push_back(Pin(memberPin, at, PinPlace::Member));
                    });
        }
        return pin;
    }

    // A direction is either a number, taken as a code, or one of the four names, matched by its
    // index in kDirectionNames.
    VxDirection Direction(const rapidjson::Value& value, const Where& where) {
        if (value.IsNumber()) {
            // A numeric code is not limited to 0 to 3 here. Writer writes codes outside 1 to 3 as
            // numbers, so such a code survives a write and read.
            return VxDirection(check_.Int(value, where));
        }
        const std::string text = check_.String(value, where);
        for (int code = 0; code < 4; ++code) {
            if (text == kDirectionNames[code]) {
                return VxDirection(code);
            }
        }
        check_.Fail(where, "'" + text +
                               "' is not \"input\", \"output\", \"inout\", \"unknown\" or a "
                               "direction code");
    }

    // The range is required and the net is optional. Whether the range lies inside the bus is left
    // to CheckDesign.
    SliceData Slice(const rapidjson::Value& value, const Where& where) {
        check_.Object(value, where);
        check_.Keys(value, where,
                    {"range", "net", "tie", "open", "inverted", "pad", "conduit", "order", "drc"});
        SliceData slice;
        const rapidjson::Value* range = Json::Checker::Find(value, "range");
        if (!range) {
            check_.Fail(where, "a slice has a \"range\" key");
        }
        slice.range = Range(*range, Where(where, "range"));
        if (const rapidjson::Value* net = Json::Checker::Find(value, "net")) {
            slice.net = NonEmptyName(*net, Where(where, "net"));
        }
        State(value, where, slice.state);
        return slice;
    }

    // The index is required. It is not compared with the bus's range here.
    BitData Bit(const rapidjson::Value& value, const Where& where) {
        check_.Object(value, where);
        check_.Keys(value, where,
                    {"index", "tie", "open", "inverted", "pad", "conduit", "order", "drc"});
        BitData bit;
        const rapidjson::Value* index = Json::Checker::Find(value, "index");
        if (!index) {
            check_.Fail(where, "a bit has an \"index\" key");
        }
        bit.index = check_.Int(*index, Where(where, "index"));
        State(value, where, bit.state);
        return bit;
    }

    // A bare string names a whole pin. An object names a slice or a bit of the pin:
    // {"pin":"d","bit":3} gives part Bit with bit 3, and {"pin":"d","range":"[3:0]"} gives part
    // Slice.
    MemberRef Member(const rapidjson::Value& value, const Where& where) {
        MemberRef ref;
        if (value.IsString()) {
            ref.pin = NonEmptyName(value, where);
            return ref;
        }
        if (!value.IsObject()) {
            check_.Fail(where, "expected a pin name or an object naming a slice or a bit");
        }
        check_.Keys(value, where, {"pin", "range", "bit"});
        ref.pin = RequiredName(value, where, "pin");
        const rapidjson::Value* range = Json::Checker::Find(value, "range");
        const rapidjson::Value* bit = Json::Checker::Find(value, "bit");
        // Comparing the two presences catches both faults at once: an object with both keys and an
        // object with neither.
        if ((range != nullptr) == (bit != nullptr)) {
            check_.Fail(where, "a member object has either a \"range\" or a \"bit\" key");
        }
        if (range) {
            ref.part = MemberRef::Slice;
            ref.range = Range(*range, Where(where, "range"));
        } else {
            ref.part = MemberRef::Bit;
            ref.bit = check_.Int(*bit, Where(where, "bit"));
        }
        return ref;
    }

    // Each key sets its field only when present, so absent keys keep the PinState defaults. A
    // "tie" key, unlike an absent one, must hold a non-empty string.
    void State(const rapidjson::Value& value, const Where& where, PinState& state) {
        if (const rapidjson::Value* tie = Json::Checker::Find(value, "tie")) {
            state.tie = NonEmpty(*tie, Where(where, "tie"));
        }
        Flag(value, where, "open", state.open);
        Flag(value, where, "inverted", state.inverted);
        Flag(value, where, "pad", state.pad);
        Flag(value, where, "conduit", state.conduit);
        if (const rapidjson::Value* order = Json::Checker::Find(value, "order")) {
            state.order = check_.Int(*order, Where(where, "order"));
        }
        // Any "drc" object, even {}, sets state.drc. Fields it lacks keep the defaults of
        // QelErrInfo.
        if (const rapidjson::Value* drc = Json::Checker::Find(value, "drc")) {
            const Where drcWhere(where, "drc");
            check_.Object(*drc, drcWhere);
            check_.Keys(*drc, drcWhere, {"severity", "message", "type", "order"});
            QelErrInfo info;
            if (const rapidjson::Value* severity = Json::Checker::Find(*drc, "severity")) {
                info.severity = check_.Int(*severity, Where(drcWhere, "severity"));
            }
            if (const rapidjson::Value* message = Json::Checker::Find(*drc, "message")) {
                info.message = check_.String(*message, Where(drcWhere, "message"));
            }
            if (const rapidjson::Value* type = Json::Checker::Find(*drc, "type")) {
                info.type = check_.String(*type, Where(drcWhere, "type"));
            }
            if (const rapidjson::Value* order = Json::Checker::Find(*drc, "order")) {
                info.order = check_.String(*order, Where(drcWhere, "order"));
            }
            state.drc = info;
        }
    }

    // When the key is absent the flag keeps its value, which is the false default of PinState.
    void Flag(const rapidjson::Value& value, const Where& where, const char* key, bool& flag) {
        if (const rapidjson::Value* found = Json::Checker::Find(value, key)) {
            flag = check_.Bool(*found, Where(where, key));
        }
    }

    Json::Checker check_;  // checked access, naming the source
};

/// Prints the canonical text.
class Writer {
public:
    // Keys are written in a fixed order: format, version, top, ports, instances and nets. top is
    // always written. An empty array is written as "[]", and otherwise each element goes on its
    // own line.
    std::string Run(const DesignData& design) {
        out_ += "{\n  \"format\": ";
        Json::AppendString(out_, kDesignFormat);
        out_ += ",\n  \"version\": " + std::to_string(kDesignVersion);
        out_ += ",\n  \"top\": ";
        Json::AppendString(out_, design.top);
        out_ += ",\n  \"ports\": [";
        for (std::size_t i = 0; i < design.ports.size(); ++i) {
            out_ += i == 0 ? "\n" : ",\n";
            Pin(design.ports[i], 4);
        }
        out_ += design.ports.empty() ? "]" : "\n  ]";
        out_ += ",\n  \"instances\": [";
        for (std::size_t i = 0; i < design.instances.size(); ++i) {
            out_ += i == 0 ? "\n" : ",\n";
            Instance(design.instances[i]);
        }
        out_ += design.instances.empty() ? "]" : "\n  ]";
        out_ += ",\n  \"nets\": [";
        for (std::size_t i = 0; i < design.nets.size(); ++i) {
            out_ += i == 0 ? "\n    " : ",\n    ";
            Json::AppendString(out_, design.nets[i]);
        }
        out_ += design.nets.empty() ? "]" : "\n  ]";
        out_ += "\n}\n";
        // The buffer is moved out, so each Writer produces one text; WriteDesignJson uses a fresh
        // temporary for every call.
        return std::move(out_);
    }

private:
    // Key starts with ", ", so it may only follow a first key that was written directly. Each
    // object begins that way, with "name", "range", "index", "pin" or "severity".
    void Key(const char* key) {
        out_ += ", ";
        Json::AppendString(out_, key, std::strlen(key));
        out_ += ": ";
    }
    void Text(const char* key, const std::string& value) {
        Key(key);
        Json::AppendString(out_, value);
    }
    void Number(const char* key, int value) {
        Key(key);
        out_ += std::to_string(value);
    }
    // Only true is written. A false flag is omitted, which the reader turns back into the false
    // default.
    void True(const char* key, bool value) {
        if (value) {
            Key(key);
            out_ += "true";
        }
    }

    // The "normal" kind and an empty pins list are left out; the reader's defaults restore them.
    void Instance(const InstanceData& instance) {
        out_ += "    {\"name\": ";
        Json::AppendString(out_, instance.name);
        if (instance.kind == VxInstance::Vcc) {
            Text("kind", "vcc");
        } else if (instance.kind == VxInstance::Gnd) {
            Text("kind", "gnd");
        }
        if (!instance.pins.empty()) {
            Key("pins");
            out_ += "[";
            for (std::size_t i = 0; i < instance.pins.size(); ++i) {
                out_ += i == 0 ? "\n" : ",\n";
                Pin(instance.pins[i], 6);
            }
            out_ += "\n    ]";
        }
        out_ += "}";
    }

    // "kind" is written only for groups and interfaces. A bus always gets "range" and a scalar
    // never does, so Reader::Kind infers the same kind again when the text is read back.
    void Pin(const PinData& pin, int indent) {
        out_.append(static_cast<std::size_t>(indent), ' ');
        out_ += "{\"name\": ";
        Json::AppendString(out_, pin.name);
        if (pin.kind == PinData::Group) {
            Text("kind", "group");
        } else if (pin.kind == PinData::Interface) {
            Text("kind", "interface");
        }
        // Code 0 is omitted, codes 1 to 3 are written by name, and any other code is written as a
        // number, which Direction reads back as the same code.
        const int code = pin.direction.GetCode();
        if (code > 0 && code < 4) {
            Text("direction", kDirectionNames[code]);
        } else if (code != 0) {
            Number("direction", code);
        }
        if (pin.kind == PinData::Bus) {
            Text("range", pin.range.GetLabel());
        }
        // busType and mode are always written for an interface, even when busType is empty.
        if (pin.kind == PinData::Interface) {
            Text("busType", pin.busType);
            Text("mode", pin.mode == VxBusIfcPin::Slave ? "slave" : "master");
        }
        if (!pin.net.empty()) {
            Text("net", pin.net);
        }
        True("exposed", pin.exposed);
        State(pin.state);
        // The members of a group are written on one line, as bare names or small objects.
        if (pin.kind == PinData::Group) {
            Key("members");
            out_ += "[";
            for (std::size_t i = 0; i < pin.grouped.size(); ++i) {
                out_ += i == 0 ? "" : ", ";
                Member(pin.grouped[i]);
            }
            out_ += "]";
        }
        // Slice and bit objects are indented two spaces deeper than the pin, and the closing
        // bracket goes back to the pin's indent.
        const std::string inner(static_cast<std::size_t>(indent) + 2, ' ');
        if (!pin.slices.empty()) {
            Key("slices");
            out_ += "[";
            for (std::size_t i = 0; i < pin.slices.size(); ++i) {
                out_ += i == 0 ? "\n" : ",\n";
                out_ += inner + "{\"range\": ";
                Json::AppendString(out_, pin.slices[i].range.GetLabel());
                if (!pin.slices[i].net.empty()) {
                    Text("net", pin.slices[i].net);
                }
                State(pin.slices[i].state);
                out_ += "}";
            }
            out_ += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
        }
        if (!pin.bits.empty()) {
            Key("bits");
            out_ += "[";
            for (std::size_t i = 0; i < pin.bits.size(); ++i) {
                out_ += i == 0 ? "\n" : ",\n";
                out_ += inner + "{\"index\": " + std::to_string(pin.bits[i].index);
                State(pin.bits[i].state);
                out_ += "}";
            }
            out_ += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
        }
        // Interface members are written through Pin itself, two spaces deeper. The key is always
        // present, written as "[]" when there are no members.
        if (pin.kind == PinData::Interface) {
            Key("members");
            out_ += "[";
            for (std::size_t i = 0; i < pin.members.size(); ++i) {
                out_ += i == 0 ? "\n" : ",\n";
                Pin(pin.members[i], indent + 2);
            }
            out_ += pin.members.empty()
                        ? "]"
                        : "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
        }
        out_ += "}";
    }

    // Mirrors Reader::Member: a whole pin is written as a bare string, and a slice or a bit as an
    // object with "range" or "bit".
    void Member(const MemberRef& ref) {
        if (ref.part == MemberRef::Whole) {
            Json::AppendString(out_, ref.pin);
            return;
        }
        out_ += "{\"pin\": ";
        Json::AppendString(out_, ref.pin);
        if (ref.part == MemberRef::Slice) {
            Text("range", ref.range.GetLabel());
        } else {
            Number("bit", ref.bit);
        }
        out_ += "}";
    }

    // Only state that differs from the PinState defaults is written: a non-empty tie, true flags,
    // and an order other than -1. A drc record is written with all four of its keys.
    void State(const PinState& state) {
        if (!state.tie.empty()) {
            Text("tie", state.tie);
        }
        True("open", state.open);
        True("inverted", state.inverted);
        True("pad", state.pad);
        True("conduit", state.conduit);
        if (state.order != -1) {
            Number("order", state.order);
        }
        if (state.drc) {
            Key("drc");
            // severity opens the object, so the ", " that Text puts before each following key
            // falls in the right place.
            out_ += "{\"severity\": " + std::to_string(state.drc->severity);
            Text("message", state.drc->message);
            Text("type", state.drc->type);
            Text("order", state.drc->order);
            out_ += "}";
        }
    }

    std::string out_;  // the text so far
};

}  // namespace

// The text is parsed here, and reading is left to ReadDesignDocument; a caller that already holds
// a parsed document calls ReadDesignDocument directly.
DesignData ReadDesignJson(const std::string& text, const std::string& source) {
    rapidjson::Document document;
    Json::Parse(text, source, document);
    return ReadDesignDocument(document, source);
}

// A fresh Reader serves each document; it keeps no state between calls apart from its checker.
DesignData ReadDesignDocument(const rapidjson::Value& root, const std::string& source) {
    return Reader(source).Root(root);
}

std::string WriteDesignJson(const DesignData& design) {
    return Writer().Run(design);
}

}  // namespace Designio
