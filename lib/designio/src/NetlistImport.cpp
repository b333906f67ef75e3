// Design input and output: importing one module of a synthesis netlist JSON file as plain
// design data, which is checked and built like a design file.
#include "NetlistImport.h"
#include "DesignData.h"
#include "DesignDocuments.h"
#include "JsonSupport.h"
#include "NameSuggest.h"
#include "ProgressMeter.h"

#include "VxModel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace Designio {

using namespace Data;
using Json::Where;
using Vxmodel::VxBusRange;
using Vxmodel::VxDirection;
using Vxmodel::VxInstance;

namespace {

/// The widest pin the design database takes.
constexpr std::size_t kMaxPinWidth = std::size_t(1) << 16;

/// A bit as the netlist writes it: a net bit number (0 or more) or a constant.
using BitCode = std::int64_t;
constexpr BitCode kZero = -1;      // the constant "0"
constexpr BitCode kOne = -2;       // the constant "1"
constexpr BitCode kUndriven = -3;  // the constants "x" and "z"

/// A port of the top module.
struct PortIn {
    std::string name;           // the port's name
    VxDirection direction;      // as declared
    std::vector<BitCode> bits;  // least significant first
    std::int64_t offset = 0;    // the index of the least significant bit
    bool upto = false;          // the range is written ascending
};

/// A pin of a cell.
struct CellPinIn {
    std::string name;           // the pin's name
    VxDirection direction;      // from the cell's port directions
    std::vector<BitCode> bits;  // the connection, least significant first; may be empty
    std::size_t width = 1;      // the pin's width
};

/// A cell of the top module that becomes an instance.
struct CellIn {
    std::string name;             // the cell's name
    std::vector<CellPinIn> pins;  // port directions first, then other connections
};

/// One bit list named by one or more net names.
struct Bundle {
    std::vector<int> bits;    // dense bit numbers, in the names' order
    std::string name;         // the chosen name
    bool visible = false;     // one of its names is not generated
    bool portName = false;    // the chosen name is a port's
    bool nameHidden = false;  // the chosen name is a generated one
    std::vector<int> places;  // by bit of bits: its place in the chosen name's bit list
    int length = 0;           // the length of the chosen name's bit list, constants included
    std::int64_t offset = 0;  // the chosen name's index of its least significant bit
    bool upto = false;        // the chosen name's range is written ascending
};

/// Whether a name makes a better name for a bundle than the one it has: port names first,
/// then names that are not generated, then shorter names, then alphabetical order.
bool IsBetterName(bool port, bool hidden, const std::string& name, const Bundle& bundle) {
    if (bundle.name.empty()) {
        return true;
    }
    if (port != bundle.portName) {
        return port;
    }
    if (hidden != bundle.nameHidden) {
        return !hidden;
    }
    if (name.size() != bundle.name.size()) {
        return name.size() < bundle.name.size();
    }
    return name < bundle.name;
}

class Importer {
public:
    Importer(const std::string& source, const NetlistOptions& options, ProgressMeter& progress)
        : check_(source), options_(options), progress_(progress) {}

    DesignData Run(const rapidjson::Value& root, const std::string& topModule) {
        const Where rootWhere;
        check_.Object(root, rootWhere);
        const rapidjson::Value* modules = Json::Checker::Find(root, "modules");
        if (!modules) {
            check_.Fail(rootWhere, "no \"modules\" key: not a synthesis netlist");
        }
        const Where modulesWhere(rootWhere, "modules");
        check_.Object(*modules, modulesWhere);
        Unique(*modules, modulesWhere);
        modules_ = modules;

        auto top = Top(*modules, modulesWhere, topModule);
        const Where moduleWhere(modulesWhere, top->name);
        check_.NameLength(top->name.GetStringLength(), moduleWhere);
        check_.Object(top->value, moduleWhere);
        ReadPorts(top->value, moduleWhere);
        ReadCells(top->value, moduleWhere);
        ReadNetNames(top->value, moduleWhere);
        return Design(std::string(top->name.GetString(), top->name.GetStringLength()));
    }

private:
    // Reading --------------------------------------------------------------------------

    /// Refuses an object that has a key twice.
    void Unique(const rapidjson::Value& object, const Where& where) {
        std::unordered_set<std::string> seen;
        for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
            if (!seen.emplace(it->name.GetString(), it->name.GetStringLength()).second) {
                check_.Fail(Where(where, it->name), "key given twice");
            }
        }
    }

    static bool IsMarkedTop(const rapidjson::Value& module) {
        if (!module.IsObject()) {
            return false;
        }
        const rapidjson::Value* attributes = Json::Checker::Find(module, "attributes");
        if (!attributes || !attributes->IsObject()) {
            return false;
        }
        const rapidjson::Value* top = Json::Checker::Find(*attributes, "top");
        if (!top) {
            return false;
        }
        if (top->IsString()) {
            const std::string text(top->GetString(), top->GetStringLength());
            return text.find('1') != std::string::npos;
        }
        return top->IsNumber() && top->GetDouble() != 0;
    }

    rapidjson::Value::ConstMemberIterator Top(const rapidjson::Value& modules, const Where& where,
                                              const std::string& name) {
        if (!name.empty()) {
            auto found = modules.FindMember(
                rapidjson::Value(rapidjson::StringRef(name.data(), name.size())));
            if (found == modules.MemberEnd()) {
                std::vector<std::string> names;
                for (auto it = modules.MemberBegin(); it != modules.MemberEnd(); ++it) {
                    names.emplace_back(it->name.GetString(), it->name.GetStringLength());
                }
                check_.Fail(where, "no module named '" + name + "'" + DidYouMean(name, names) +
                                       ModuleList(modules));
            }
            return found;
        }
        std::vector<rapidjson::Value::ConstMemberIterator> marked;
        for (auto it = modules.MemberBegin(); it != modules.MemberEnd(); ++it) {
            if (IsMarkedTop(it->value)) {
                marked.push_back(it);
            }
        }
        if (marked.size() == 1) {
            return marked.front();
        }
        if (marked.empty() && modules.MemberCount() == 1) {
            return modules.MemberBegin();
        }
        if (marked.empty()) {
            check_.Fail(where, "no module is marked as top; name one" + ModuleList(modules));
        }
        std::string names;
        for (const auto& it : marked) {
            names += (names.empty() ? "" : ", ") + std::string(it->name.GetString());
        }
        check_.Fail(where, "several modules are marked as top (" + names + "); name one");
    }

    static std::string ModuleList(const rapidjson::Value& modules) {
        constexpr rapidjson::SizeType kShown = 12;
        if (modules.MemberCount() == 0) {
            return " (the netlist has no modules)";
        }
        std::string list = " (the netlist has ";
        rapidjson::SizeType count = 0;
        for (auto it = modules.MemberBegin(); it != modules.MemberEnd() && count < kShown;
             ++it, ++count) {
            list += (count == 0 ? "" : ", ") +
                    std::string(it->name.GetString(), it->name.GetStringLength());
        }
        if (modules.MemberCount() > kShown) {
            list += ", ...";
        }
        return list + ")";
    }

    /// The object under key, if the value has one; it must be an object.
    const rapidjson::Value* Section(const rapidjson::Value& value, const Where& where,
                                    const char* key) {
        const rapidjson::Value* section = Json::Checker::Find(value, key);
        if (section) {
            const Where at(where, key);
            check_.Object(*section, at);
            Unique(*section, at);
        }
        return section;
    }

    static VxDirection Direction(const std::string& text) {
        if (text == "input") {
            return VxDirection::Input;
        }
        if (text == "output") {
            return VxDirection::Output;
        }
        if (text == "inout") {
            return VxDirection::Bidirectional;
        }
        return VxDirection::Unknown;
    }

    std::string Name(const rapidjson::Value& key, const Where& where) {
        if (key.GetStringLength() == 0) {
            check_.Fail(where, "the name is empty");
        }
        check_.NameLength(key.GetStringLength(), where);
        return std::string(key.GetString(), key.GetStringLength());
    }

    std::vector<BitCode> Bits(const rapidjson::Value& value, const Where& where) {
        check_.Array(value, where);
        std::vector<BitCode> bits;
        bits.reserve(value.Size());
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            const rapidjson::Value& bit = value[i];
            if (bit.IsInt64() && bit.GetInt64() >= 0) {
                bits.push_back(bit.GetInt64());
                continue;
            }
            if (bit.IsString() && bit.GetStringLength() == 1) {
                const char c = bit.GetString()[0];
                if (c == '0' || c == '1' || c == 'x' || c == 'z') {
                    bits.push_back(c == '0' ? kZero : c == '1' ? kOne : kUndriven);
                    continue;
                }
            }
            check_.Fail(Where(where, i),
                        "expected a bit number or one of \"0\", \"1\", \"x\", \"z\"");
        }
        return bits;
    }

    void ReadPorts(const rapidjson::Value& module, const Where& where) {
        const rapidjson::Value* ports = Section(module, where, "ports");
        if (!ports) {
            return;
        }
        const Where portsWhere(where, "ports");
        for (auto it = ports->MemberBegin(); it != ports->MemberEnd(); ++it) {
            const Where at(portsWhere, it->name);
            check_.Object(it->value, at);
            PortIn port;
            port.name = Name(it->name, at);
            if (const rapidjson::Value* direction = Json::Checker::Find(it->value, "direction")) {
                port.direction = Direction(check_.String(*direction, Where(at, "direction")));
            }
            const rapidjson::Value* bits = Json::Checker::Find(it->value, "bits");
            if (!bits) {
                check_.Fail(at, "a port has a \"bits\" key");
            }
            port.bits = Bits(*bits, Where(at, "bits"));
            if (port.bits.size() > kMaxPinWidth) {
                check_.Fail(Where(at, "bits"),
                            "the port is wider than " + std::to_string(kMaxPinWidth) + " bits");
            }
            if (const rapidjson::Value* offset = Json::Checker::Find(it->value, "offset")) {
                port.offset = check_.Int(*offset, Where(at, "offset"));
                const std::int64_t last =
                    port.offset + static_cast<std::int64_t>(port.bits.size()) - 1;
                if (last > std::numeric_limits<int>::max()) {
                    check_.Fail(Where(at, "offset"), "the port's indices do not fit 32 bits");
                }
            }
            if (const rapidjson::Value* upto = Json::Checker::Find(it->value, "upto")) {
                port.upto =
                    upto->IsBool() ? upto->GetBool() : check_.Int(*upto, Where(at, "upto")) != 0;
            }
            ports_.push_back(std::move(port));
        }
    }

    static bool IsPrimitiveType(const std::string& type, const rapidjson::Value& modules) {
        return !type.empty() && type[0] == '$' &&
               modules.FindMember(rapidjson::Value(
                   rapidjson::StringRef(type.data(), type.size()))) == modules.MemberEnd();
    }

    /// The width of a module's port, for a cell pin that has no connection; 1 when the module
    /// or its port is not in the netlist.
    std::size_t DeclaredWidth(const std::string& type, const std::string& pin) const {
        auto module =
            modules_->FindMember(rapidjson::Value(rapidjson::StringRef(type.data(), type.size())));
        if (module == modules_->MemberEnd() || !module->value.IsObject()) {
            return 1;
        }
        const rapidjson::Value* ports = Json::Checker::Find(module->value, "ports");
        if (!ports || !ports->IsObject()) {
            return 1;
        }
        auto port =
            ports->FindMember(rapidjson::Value(rapidjson::StringRef(pin.data(), pin.size())));
        if (port == ports->MemberEnd() || !port->value.IsObject()) {
            return 1;
        }
        const rapidjson::Value* bits = Json::Checker::Find(port->value, "bits");
        if (!bits || !bits->IsArray() || bits->Empty() || bits->Size() > kMaxPinWidth) {
            return 1;
        }
        return bits->Size();
    }

    void ReadCells(const rapidjson::Value& module, const Where& where) {
        const rapidjson::Value* cells = Section(module, where, "cells");
        if (!cells) {
            return;
        }
        const Where cellsWhere(where, "cells");
        progress_.Stage("reading cells", cells->MemberCount());
        std::size_t done = 0;
        for (auto it = cells->MemberBegin(); it != cells->MemberEnd(); ++it) {
            progress_.Step(++done);
            const Where at(cellsWhere, it->name);
            check_.Object(it->value, at);
            const rapidjson::Value* typeValue = Json::Checker::Find(it->value, "type");
            if (!typeValue) {
                check_.Fail(at, "a cell has a \"type\" key");
            }
            const std::string type = check_.String(*typeValue, Where(at, "type"));
            if (!options_.includePrimitives && IsPrimitiveType(type, *modules_)) {
                continue;
            }
            CellIn cell;
            cell.name = Name(it->name, at);
            std::unordered_map<std::string, std::size_t> byName;
            if (const rapidjson::Value* directions = Section(it->value, at, "port_directions")) {
                const Where directionsWhere(at, "port_directions");
                for (auto d = directions->MemberBegin(); d != directions->MemberEnd(); ++d) {
                    const Where pinWhere(directionsWhere, d->name);
                    CellPinIn pin;
                    pin.name = Name(d->name, pinWhere);
                    pin.direction = Direction(check_.String(d->value, pinWhere));
                    byName.emplace(pin.name, cell.pins.size());
                    cell.pins.push_back(std::move(pin));
                }
            }
            if (const rapidjson::Value* connections = Section(it->value, at, "connections")) {
                const Where connectionsWhere(at, "connections");
                for (auto c = connections->MemberBegin(); c != connections->MemberEnd(); ++c) {
                    const Where pinWhere(connectionsWhere, c->name);
                    const std::string name = Name(c->name, pinWhere);
                    auto found = byName.find(name);
                    if (found == byName.end()) {
                        found = byName.emplace(name, cell.pins.size()).first;
                        cell.pins.push_back(CellPinIn{name, VxDirection(), {}, 1});
                    }
                    CellPinIn& pin = cell.pins[found->second];
                    pin.bits = Bits(c->value, pinWhere);
                    if (pin.bits.size() > kMaxPinWidth) {
                        check_.Fail(pinWhere, "the pin is wider than " +
                                                  std::to_string(kMaxPinWidth) + " bits");
                    }
                }
            }
            for (CellPinIn& pin : cell.pins) {
                pin.width = pin.bits.empty() ? DeclaredWidth(type, pin.name) : pin.bits.size();
            }
            cells_.push_back(std::move(cell));
        }
    }

    void ReadNetNames(const rapidjson::Value& module, const Where& where) {
        const rapidjson::Value* netnames = Section(module, where, "netnames");
        if (!netnames) {
            return;
        }
        const Where namesWhere(where, "netnames");
        std::unordered_set<std::string> portNames;
        for (const PortIn& port : ports_) {
            portNames.insert(port.name);
        }
        for (auto it = netnames->MemberBegin(); it != netnames->MemberEnd(); ++it) {
            const Where at(namesWhere, it->name);
            check_.Object(it->value, at);
            const rapidjson::Value* bitsValue = Json::Checker::Find(it->value, "bits");
            if (!bitsValue) {
                check_.Fail(at, "a net name has a \"bits\" key");
            }
            const std::vector<BitCode> bits = Bits(*bitsValue, Where(at, "bits"));
            std::int64_t offset = 0;
            if (const rapidjson::Value* value = Json::Checker::Find(it->value, "offset")) {
                offset = check_.Int(*value, Where(at, "offset"));
                if (offset + static_cast<std::int64_t>(bits.size()) >
                        std::numeric_limits<int>::max() ||
                    offset < std::numeric_limits<int>::min()) {
                    check_.Fail(Where(at, "offset"), "the net name's indices do not fit 32 bits");
                }
            }
            bool upto = false;
            if (const rapidjson::Value* value = Json::Checker::Find(it->value, "upto")) {
                upto =
                    value->IsBool() ? value->GetBool() : check_.Int(*value, Where(at, "upto")) != 0;
            }
            bool hidden = false;
            if (const rapidjson::Value* hide = Json::Checker::Find(it->value, "hide_name")) {
                hidden = hide->IsBool() ? hide->GetBool()
                                        : check_.Int(*hide, Where(at, "hide_name")) != 0;
            }
            check_.NameLength(it->name.GetStringLength(), at);
            std::string name(it->name.GetString(), it->name.GetStringLength());
            takenNetNames_.insert(name);
            if (name.empty()) {
                continue;
            }
            std::vector<int> key;
            std::vector<int> places;
            key.reserve(bits.size());
            for (std::size_t i = 0; i < bits.size(); ++i) {
                if (bits[i] >= 0) {
                    key.push_back(Dense(bits[i]));
                    places.push_back(static_cast<int>(i));
                }
            }
            if (key.empty()) {
                continue;
            }
            auto found = byBits_.find(key);
            if (found == byBits_.end()) {
                found = byBits_.emplace(key, bundles_.size()).first;
                Bundle bundle;
                bundle.bits = std::move(key);
                bundles_.push_back(std::move(bundle));
            }
            Bundle& bundle = bundles_[found->second];
            bundle.visible = bundle.visible || !hidden;
            const bool port = portNames.count(name) != 0;
            if (IsBetterName(port, hidden, name, bundle)) {
                bundle.name = std::move(name);
                bundle.portName = port;
                bundle.nameHidden = hidden;
                bundle.places = std::move(places);
                bundle.length = static_cast<int>(bits.size());
                bundle.offset = offset;
                bundle.upto = upto;
            }
        }
    }

    int Dense(BitCode bit) {
        auto found = dense_.emplace(bit, static_cast<int>(dense_.size()));
        return found.first->second;
    }

    // Mapping --------------------------------------------------------------------------

    /// Gives each bit to one bundle: bundles with a name that is not generated first, then
    /// wider ones, then by name. A bit named by several bundles belongs to the first of them
    /// and takes its place in that bundle's chosen name.
    void Assign() {
        std::vector<std::size_t> order(bundles_.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            const Bundle& x = bundles_[a];
            const Bundle& y = bundles_[b];
            if (x.visible != y.visible) {
                return x.visible;
            }
            if (x.bits.size() != y.bits.size()) {
                return x.bits.size() > y.bits.size();
            }
            return x.name < y.name;
        });
        owner_.assign(dense_.size(), -1);
        position_.assign(dense_.size(), 0);
        for (std::size_t index : order) {
            const Bundle& bundle = bundles_[index];
            for (std::size_t i = 0; i < bundle.bits.size(); ++i) {
                const auto bit = static_cast<std::size_t>(bundle.bits[i]);
                if (owner_[bit] < 0) {
                    owner_[bit] = static_cast<int>(index);
                    position_[bit] = bundle.places[i];
                }
            }
        }
    }

    /// Makes bundles for connected bits that no net name names: each run of such bits in a
    /// connection, in the order of the connections, is one bundle named after its first bit.
    void AssignUnnamed(const std::vector<BitCode>& bits) {
        int current = -1;
        for (BitCode bit : bits) {
            if (bit < 0) {
                current = -1;
                continue;
            }
            const int dense = Dense(bit);
            if (static_cast<std::size_t>(dense) >= owner_.size()) {
                owner_.resize(dense_.size(), -1);
                position_.resize(dense_.size(), 0);
            }
            if (owner_[static_cast<std::size_t>(dense)] >= 0) {
                current = -1;
                continue;
            }
            if (current < 0) {
                current = static_cast<int>(bundles_.size());
                Bundle bundle;
                bundle.name = FreeNetName("$" + std::to_string(bit));
                bundles_.push_back(std::move(bundle));
            }
            Bundle& bundle = bundles_[static_cast<std::size_t>(current)];
            owner_[static_cast<std::size_t>(dense)] = current;
            position_[static_cast<std::size_t>(dense)] = bundle.length;
            bundle.bits.push_back(dense);
            bundle.places.push_back(bundle.length++);
        }
    }

    std::string FreeNetName(const std::string& base) {
        std::string name = base;
        for (int n = 1; !takenNetNames_.insert(name).second; ++n) {
            name = base + "_" + std::to_string(n);
        }
        return name;
    }

    /// Where a bit goes: the bundle that owns it, the power or the ground net, or nowhere.
    struct Place {
        int net;       // a bundle, or one of the codes below
        int position;  // its place in the bundle's chosen name

        static constexpr int kPower = -1;
        static constexpr int kGround = -2;
        static constexpr int kNowhere = -3;
    };

    Place PlaceOf(BitCode bit) const {
        if (bit == kOne) {
            return {Place::kPower, 0};
        }
        if (bit == kZero) {
            return {Place::kGround, 0};
        }
        if (bit < 0) {
            return {Place::kNowhere, 0};
        }
        const std::size_t dense = static_cast<std::size_t>(dense_.at(bit));
        return {owner_[dense], position_[dense]};
    }

    /// Bits [start, end) of a pin that go to the same place in order: consecutive places of
    /// one bundle, or the same constant, or x and z bits.
    struct BitRun {
        std::size_t start;  // the first bit of the run
        std::size_t end;    // one past its last bit
        Place place;        // where its first bit goes
    };

    std::vector<BitRun> Runs(const std::vector<BitCode>& bits) const {
        std::vector<BitRun> runs;
        if (bits.empty()) {
            return runs;
        }
        BitRun current{0, 1, PlaceOf(bits[0])};
        for (std::size_t i = 1; i < bits.size(); ++i) {
            const Place place = PlaceOf(bits[i]);
            const bool same =
                place.net == current.place.net &&
                (place.net < 0 ||
                 place.position == current.place.position + static_cast<int>(i - current.start));
            if (same) {
                current.end = i + 1;
                continue;
            }
            runs.push_back(current);
            current = BitRun{i, i + 1, place};
        }
        runs.push_back(current);
        return runs;
    }

    /// Marks where the runs of a connection start and end in their bundles: a net is cut
    /// wherever a pin's part of it begins or ends, so that every piece is used whole.
    void MarkCuts(const std::vector<BitCode>& bits) {
        for (const BitRun& run : Runs(bits)) {
            if (run.place.net < 0) {
                continue;
            }
            std::vector<int>& cuts = cuts_[static_cast<std::size_t>(run.place.net)];
            cuts.push_back(run.place.position);
            cuts.push_back(run.place.position + static_cast<int>(run.end - run.start));
        }
    }

    void SortCuts() {
        for (std::vector<int>& cuts : cuts_) {
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        }
    }

    /// Bits [start, end) of a pin on one net: a piece of one bundle between two of its cuts,
    /// one constant, or open bits.
    struct Piece {
        std::size_t start;  // the first bit of the piece
        std::size_t end;    // one past its last bit
        int net;            // a bundle or a code of Place
        int position;       // the place of its first bit in the bundle's chosen name
    };

    /// Cuts each run of a connection at its bundle's cuts.
    std::vector<Piece> Pieces(const std::vector<BitCode>& bits) const {
        std::vector<Piece> pieces;
        for (const BitRun& run : Runs(bits)) {
            if (run.place.net < 0) {
                pieces.push_back(Piece{run.start, run.end, run.place.net, 0});
                continue;
            }
            const std::vector<int>& cuts = cuts_[static_cast<std::size_t>(run.place.net)];
            const int first = run.place.position;
            const int last = first + static_cast<int>(run.end - run.start);
            int from = first;
            auto cut = std::upper_bound(cuts.begin(), cuts.end(), first);
            while (from < last) {
                const int to = cut == cuts.end() ? last : std::min(*cut++, last);
                pieces.push_back(Piece{run.start + static_cast<std::size_t>(from - first),
                                       run.start + static_cast<std::size_t>(to - first),
                                       run.place.net, from});
                from = to;
            }
        }
        return pieces;
    }

    /// The name of the net a piece is on, made on first use; empty for open bits. A piece
    /// that is all of its bundle takes the bundle's name; another piece takes the name of the
    /// net names whose bits are exactly its bits, else the bundle's name and its range.
    std::string NetOf(const Piece& piece, const std::vector<BitCode>& bits) {
        if (piece.net == Place::kNowhere) {
            return std::string();
        }
        if (piece.net == Place::kPower || piece.net == Place::kGround) {
            std::string& name = piece.net == Place::kPower ? powerNet_ : groundNet_;
            if (name.empty()) {
                name = FreeNetName(piece.net == Place::kPower ? "VCC" : "GND");
                design_.nets.push_back(name);
            }
            return name;
        }
        const auto bundleIndex = static_cast<std::size_t>(piece.net);
        auto made = pieceNets_[bundleIndex].find(piece.position);
        if (made != pieceNets_[bundleIndex].end()) {
            return made->second;
        }
        const Bundle& bundle = bundles_[bundleIndex];
        const std::size_t width = piece.end - piece.start;
        std::string name;
        if (width == Owned(bundleIndex)) {
            name = bundle.name;
        } else {
            std::vector<int> key;
            key.reserve(width);
            for (std::size_t i = piece.start; i < piece.end; ++i) {
                key.push_back(dense_.at(bits[i]));
            }
            auto named = byBits_.find(key);
            if (named != byBits_.end()) {
                name = bundles_[named->second].name;
            } else {
                name = FreeNetName(bundle.name +
                                   RangeLabel(bundle, piece.position,
                                              piece.position + static_cast<int>(width) - 1));
            }
        }
        pieceNets_[bundleIndex].emplace(piece.position, name);
        design_.nets.push_back(name);
        return name;
    }

    /// How many bits a bundle owns.
    std::size_t Owned(std::size_t bundle) {
        if (owned_.empty()) {
            owned_.assign(bundles_.size(), 0);
            for (int owner : owner_) {
                if (owner >= 0) {
                    ++owned_[static_cast<std::size_t>(owner)];
                }
            }
        }
        return owned_[bundle];
    }

    /// "[7:4]", or "[5]" for one bit: places first to last of a bundle's chosen name in its
    /// indices.
    static std::string RangeLabel(const Bundle& bundle, int first, int last) {
        auto index = [&](int place) {
            return bundle.upto ? bundle.offset + bundle.length - 1 - place : bundle.offset + place;
        };
        if (first == last) {
            return "[" + std::to_string(index(first)) + "]";
        }
        return "[" + std::to_string(index(last)) + ":" + std::to_string(index(first)) + "]";
    }

    /// Connects a pin as its bits say: the whole pin when its bits are one piece, else one
    /// slice per piece (offset and upto give the pin's indices). Constant pieces are tied too,
    /// and a pin whose bits are all constants carries their value as a whole.
    void Connect(PinData& pin, const std::vector<BitCode>& bits, std::int64_t offset, bool upto) {
        if (bits.empty()) {
            return;
        }
        const std::vector<Piece> pieces = Pieces(bits);
        const std::size_t width = bits.size();
        if (pieces.size() == 1) {
            pin.net = NetOf(pieces.front(), bits);
            pin.state.tie = Tie(pieces.front().net, width);
            return;
        }
        pin.state.tie = ConstantValue(bits);
        auto index = [&](std::size_t position) {
            const std::int64_t step = static_cast<std::int64_t>(position);
            return static_cast<int>(upto ? offset + static_cast<std::int64_t>(width) - 1 - step
                                         : offset + step);
        };
        for (const Piece& piece : pieces) {
            if (piece.net == Place::kNowhere) {
                continue;
            }
            SliceData slice;
            slice.range = VxBusRange(index(piece.end - 1), index(piece.start));
            slice.net = NetOf(piece, bits);
            slice.state.tie = Tie(piece.net, piece.end - piece.start);
            pin.slices.push_back(std::move(slice));
        }
    }

    /// The digits of bits that are all constant 0 or 1, most significant first; empty when
    /// any bit is not.
    static std::string ConstantValue(const std::vector<BitCode>& bits) {
        std::string value;
        value.reserve(bits.size());
        for (auto it = bits.rbegin(); it != bits.rend(); ++it) {
            if (*it != kZero && *it != kOne) {
                return std::string();
            }
            value.push_back(*it == kOne ? '1' : '0');
        }
        return value;
    }

    static std::string Tie(int net, std::size_t width) {
        if (net == Place::kPower) {
            return std::string(width, '1');
        }
        if (net == Place::kGround) {
            return std::string(width, '0');
        }
        return std::string();
    }

    /// A pin of width bits: a scalar for one bit, else a bus whose indices start at offset.
    static PinData MakePin(const std::string& name, VxDirection direction, std::size_t width,
                           std::int64_t offset, bool upto) {
        PinData pin;
        pin.name = name;
        pin.direction = direction;
        if (width > 1) {
            const int low = static_cast<int>(offset);
            const int high = static_cast<int>(offset + static_cast<std::int64_t>(width) - 1);
            pin.kind = PinData::Bus;
            pin.range = upto ? VxBusRange(low, high) : VxBusRange(high, low);
        }
        return pin;
    }

    static std::string FreeName(const std::string& base,
                                const std::unordered_set<std::string>& taken) {
        std::string name = base;
        for (int n = 1; taken.count(name) != 0; ++n) {
            name = base + "$" + std::to_string(n);
        }
        return name;
    }

    DesignData Design(const std::string& moduleName) {
        Assign();
        for (const PortIn& port : ports_) {
            AssignUnnamed(port.bits);
        }
        for (const CellIn& cell : cells_) {
            for (const CellPinIn& pin : cell.pins) {
                AssignUnnamed(pin.bits);
            }
        }
        cuts_.assign(bundles_.size(), {});
        for (const PortIn& port : ports_) {
            MarkCuts(port.bits);
        }
        for (const CellIn& cell : cells_) {
            for (const CellPinIn& pin : cell.pins) {
                MarkCuts(pin.bits);
            }
        }
        SortCuts();
        pieceNets_.assign(bundles_.size(), {});

        std::unordered_set<std::string> instanceNames;
        for (const CellIn& cell : cells_) {
            instanceNames.insert(cell.name);
        }
        design_.top = FreeName(moduleName, instanceNames);
        instanceNames.insert(design_.top);

        for (const PortIn& port : ports_) {
            const std::size_t width = std::max<std::size_t>(port.bits.size(), 1);
            PinData pin = MakePin(port.name, port.direction, width, port.offset, port.upto);
            Connect(pin, port.bits, width > 1 ? port.offset : 0, width > 1 && port.upto);
            design_.ports.push_back(std::move(pin));
        }
        progress_.Stage("mapping cells", cells_.size());
        std::size_t done = 0;
        design_.instances.reserve(cells_.size() + 2);
        for (const CellIn& cell : cells_) {
            progress_.Step(++done);
            InstanceData instance;
            instance.name = cell.name;
            instance.pins.reserve(cell.pins.size());
            for (const CellPinIn& cellPin : cell.pins) {
                PinData pin = MakePin(cellPin.name, cellPin.direction, cellPin.width, 0, false);
                Connect(pin, cellPin.bits, 0, false);
                instance.pins.push_back(std::move(pin));
            }
            design_.instances.push_back(std::move(instance));
        }
        AddConstant(VxInstance::Vcc, powerNet_, instanceNames);
        AddConstant(VxInstance::Gnd, groundNet_, instanceNames);
        return std::move(design_);
    }

    void AddConstant(VxInstance::Kind kind, const std::string& net,
                     const std::unordered_set<std::string>& instanceNames) {
        if (net.empty()) {
            return;
        }
        InstanceData instance;
        instance.kind = kind;
        instance.name = FreeName(kind == VxInstance::Vcc ? "VCC" : "GND", instanceNames);
        PinData output;
        output.name = "Y";
        output.direction = VxDirection::Output;
        output.net = net;
        instance.pins.push_back(std::move(output));
        design_.instances.push_back(std::move(instance));
    }

    Json::Checker check_;                             // checked access, naming the source
    const NetlistOptions& options_;                   // primitives or not
    ProgressMeter& progress_;                         // told how far the import has come
    const rapidjson::Value* modules_ = nullptr;       // every module, for declared port widths
    std::vector<PortIn> ports_;                       // the top module's ports
    std::vector<CellIn> cells_;                       // its cells that become instances
    std::vector<Bundle> bundles_;                     // its named bit lists, then unnamed runs
    std::unordered_map<BitCode, int> dense_;          // bit number to dense number
    std::vector<int> owner_;                          // by dense number: the owning bundle, or -1
    std::vector<int> position_;                       // by dense number: the place in its bundle
    std::map<std::vector<int>, std::size_t> byBits_;  // a named bit list to its bundle
    std::vector<std::vector<int>> cuts_;  // by bundle: the places where pins' parts start or end
    std::vector<std::unordered_map<int, std::string>> pieceNets_;  // by bundle: place to net made
    std::vector<std::size_t> owned_;  // by bundle: how many bits it owns, counted on first use
    std::unordered_set<std::string> takenNetNames_;  // net names given or reserved
    std::string powerNet_;                           // the power net's name, once used
    std::string groundNet_;                          // the ground net's name, once used
    DesignData design_;                              // the design being made
};

}  // namespace

DesignData ImportNetlistDocument(const rapidjson::Value& root, const std::string& sourceName,
                                 const std::string& topModule, const NetlistOptions& options,
                                 ProgressMeter& progress) {
    return Importer(sourceName, options, progress).Run(root, topModule);
}

void ImportNetlistText(const std::string& text, const std::string& sourceName,
                       const std::string& topModule, Vxmodel::VxModel& model,
                       const NetlistOptions& options) {
    RequireEmptyModel(model, "ImportNetlistText");
    ProgressMeter progress(options, sourceName);
    progress.Stage("parsing");
    DesignData design;
    {
        rapidjson::Document document;
        Json::Parse(text, sourceName, document);
        design = ImportNetlistDocument(document, sourceName, topModule, options, progress);
    }
    progress.Stage("checking");
    CheckDesign(design, sourceName, options.maxBits);
    BuildDesign(design, sourceName, model, &progress);
    progress.Finish();
}

void ImportNetlistFile(const std::string& path, const std::string& topModule,
                       Vxmodel::VxModel& model, const NetlistOptions& options) {
    RequireEmptyModel(model, "ImportNetlistFile");
    ImportNetlistText(Json::ReadFile(path), path, topModule, model, options);
}

}  // namespace Designio
