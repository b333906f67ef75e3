// The grid pin: snapshot of names and bus data, live attributes, and the empty-net pseudo-pin.
#include "model/GxPin.h"
#include "GxReports.h"

#include "QelAssert.h"
#include "SysSlots.h"
#include "VxInstance.h"
#include "VxNet.h"

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Diredoz {

namespace {

// Accessors such as GetAuto, GetType and GetOrderString return these by const reference, so they
// need static storage that outlives every caller.
const std::string kEmpty;
const std::string kYes = "yes";
const std::string kNo = "no";
const std::string kScalar = "scalar";
const std::string kVector = "vector";
const std::string kNotAvailable = "n/a";
const std::string kZero = "0";

/// The opening characters that start the bracket part of a bus name.
const char* const kBrackets = "[{(<";

/// The one copy of a text that pins hand out by reference: order numbers and constant values.
/// Both are bounded by the design (the number of buckets, the distinct constants), so the copy
/// lives as long as the process. Texts that pins hold are GxSharedText and are released.
const std::string& Interned(std::string text) {
    // The set is node-based, so a reference to an element stays valid through rehashing. A text
    // inserted twice returns the element already stored.
    static std::unordered_set<std::string> texts;
    return *texts.insert(std::move(text)).first;
}

}  // namespace

// GxSharedText -----------------------------------------------------------------------------

struct GxSharedText::Entry {
    std::string text;         // the shared copy
    std::size_t holders = 0;  // how many GxSharedText refer to it
};

namespace {

/// The texts held by some GxSharedText, keyed by a view of each entry's own copy. Made on
/// first use and never destroyed, so that holders destroyed at exit still find it.
using SharedTextTable = std::unordered_map<std::string_view, std::unique_ptr<GxSharedText::Entry>>;
// The table is allocated and never freed, so it outlives every static GxSharedText destroyed at
// exit.
SharedTextTable& SharedTexts() {
    static auto* texts = new SharedTextTable();
    return *texts;
}

}  // namespace

GxSharedText::GxSharedText(std::string text) {
    // An empty text leaves entry_ null. Empty texts never enter the table, and Get answers kEmpty
    // for them.
    if (text.empty()) {
        return;
    }
    SharedTextTable& texts = SharedTexts();
    auto found = texts.find(text);
    if (found == texts.end()) {
        auto entry = std::make_unique<Entry>();
        entry->text = std::move(text);
        // The key views the string inside the heap Entry. Moving the unique_ptr into the map does
        // not move that string, so the view stays valid until the entry is erased.
        const std::string_view key = entry->text;
        found = texts.emplace(key, std::move(entry)).first;
    }
    entry_ = found->second.get();
    ++entry_->holders;
}

// A copy shares the entry and adds one holder. A move below takes the hold over without changing
// the count.
GxSharedText::GxSharedText(const GxSharedText& other) noexcept : entry_(other.entry_) {
    if (entry_) {
        ++entry_->holders;
    }
}

GxSharedText::GxSharedText(GxSharedText&& other) noexcept : entry_(other.entry_) {
    other.entry_ = nullptr;
}

GxSharedText& GxSharedText::operator=(const GxSharedText& other) noexcept {
    if (this == &other) {
        return *this;
    }
    // The new holder is counted before Release, so a shared entry's count never falls to zero
    // mid-assignment, even when both sides already hold the same entry.
    if (other.entry_) {
        ++other.entry_->holders;
    }
    Release();
    entry_ = other.entry_;
    return *this;
}

GxSharedText& GxSharedText::operator=(GxSharedText&& other) noexcept {
    if (this != &other) {
        Release();
        entry_ = other.entry_;
        other.entry_ = nullptr;
    }
    return *this;
}

GxSharedText::~GxSharedText() {
    Release();
}

void GxSharedText::Release() noexcept {
    // The last holder erases the entry, which destroys the Entry and its key view together. A text
    // held again later gets a fresh entry.
    if (entry_ && --entry_->holders == 0) {
        SharedTextTable& texts = SharedTexts();
        const auto found = texts.find(entry_->text);
        if (found != texts.end()) {
            texts.erase(found);
        }
    }
    entry_ = nullptr;
}

const std::string& GxSharedText::Get() const {
    return entry_ ? entry_->text : kEmpty;
}

// This is the number of distinct non-empty texts some GxSharedText still holds.
std::size_t GxSharedText::TableSize() {
    return SharedTexts().size();
}

// PinDataVisitor ---------------------------------------------------------------------------

namespace {
/// The width of every scalar pin, held once so that scalars share it without a look-up.
const GxSharedText& One() {
    // One entry for "1" is held forever, so every scalar shares it and it never leaves the table.
    static const auto* one = new GxSharedText("1");
    return *one;
}
}  // namespace

PinDataVisitor::PinDataVisitor() = default;

PinDataVisitor::PinDataVisitor(const std::shared_ptr<VxPinBase>& pin) : PinDataVisitor() {
    // A null pin leaves every field at its default.
    if (pin) {
        pin->Accept(*this);
    }
}

PinDataVisitor::~PinDataVisitor() = default;

namespace {

/// Makes the held text the given one; an unchanged text keeps its entry without a look-up in
/// the table (a pin taken again mostly keeps its texts).
void Keep(GxSharedText& held, const std::string& text) {
    // Comparing first avoids the table lookup and the holder count churn when a pin is read again
    // with the same text.
    if (held.Get() != text) {
        held = GxSharedText(text);
    }
}

}  // namespace

void PinDataVisitor::SetInstanceName(VxPinBase* pin) {
    std::shared_ptr<VxInstance> instance = pin->GetInstance().lock();
    // A pin whose instance is gone gets an empty instance name.
    Keep(instanceName_, instance ? instance->GetName() : kEmpty);
}

// Group and bus-interface pins use the group name both as name and as base name. Their width comes
// from the pin's size, and they have no slice.
void PinDataVisitor::SetGroupData(VxPinBase* pin) {
    SetInstanceName(pin);
    name_ = pin->GetGroupName();
    baseName_ = name_;
    busWidth_ = GxSharedText(std::to_string(pin->GetSize()));
    slice_ = GxSharedText();
}

void PinDataVisitor::Visit(Vxmodel::VxGroupPin* pin) {
    SetGroupData(pin);
}

void PinDataVisitor::Visit(Vxmodel::VxBusIfcPin* pin) {
    SetGroupData(pin);
    biPin_ = true;
}

void PinDataVisitor::Visit(Vxmodel::VxSlicePin* pin) {
    // A slice is read as a bus pin and then flagged, so it has the same name, width and range
    // handling.
    Visit(static_cast<Vxmodel::VxBusPinBase*>(pin));
    sliceFlag_ = true;
}

void PinDataVisitor::Visit(Vxmodel::VxBusPinBase* pin) {
    SetInstanceName(pin);
    range_ = pin->GetBusRange();
    Keep(slice_, range_.GetLabel());
    Keep(busWidth_, std::to_string(pin->GetSize()));
    std::shared_ptr<Vxmodel::VxPortBase> port = pin->GetPort().lock();
    baseName_ = port ? port->GetName() : pin->GetName(true);
    name_ = baseName_;
    // If the port name already carries brackets, for example "addr[3:0]", the base name becomes
    // "addr" and the name stays whole. Otherwise the slice label is appended to the name and the
    // base name stays bare.
    const std::string::size_type bracket = baseName_.find_first_of(kBrackets);
    if (bracket != std::string::npos) {
        baseName_.resize(bracket);
    } else {
        name_ += slice_.Get();
    }
}

void PinDataVisitor::Visit(Vxmodel::VxScalarPin* pin) {
    SetInstanceName(pin);
    std::shared_ptr<Vxmodel::VxPortBase> port = pin->GetPort().lock();
    name_ = port ? port->GetName() : pin->GetName(true);
    baseName_ = name_;
    // Scalars always share the One entry, so assigning it needs no table lookup.
    busWidth_ = One();
    slice_ = GxSharedText();
}

// GxPin ------------------------------------------------------------------------------------

namespace {

// Never destroyed: pins held by objects destroyed late at exit still give their slots back.
SysSlotPool& Slots() {
    // The pool is never freed, so pins destroyed at exit can still return their slot.
    static SysSlotPool* const slots = new SysSlotPool;
    return *slots;
}

}  // namespace

GxPin::GxPin() : slot_(Slots().Take()) {}

GxPin::GxPin(std::weak_ptr<VxPinBase> pin)
    : pinData_(pin.lock()), designPin_(std::move(pin)), slot_(Slots().Take()) {
    if (const std::shared_ptr<VxPinBase> live = designPin_.lock()) {
        // designSlot_ is set only if the design pin is alive at construction.
        designSlot_ = live->GetSlot();
    }
}

GxPin::~GxPin() {
    // Each grid pin takes one slot in its constructor and returns it here.
    Slots().Give(slot_);
}

const std::string& GxPin::GetName() const {
    return pinData_.GetName();
}

std::string GxPin::GetNetName() const {
    std::shared_ptr<VxNetBase> net = GetNet();
    return net ? net->GetName() : std::string();
}

const std::string& GxPin::GetInstanceName() const {
    return pinData_.GetInstanceName();
}

std::string GxPin::GetDirectionName() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    return pin ? pin->GetDirection().toString() : std::string();
}

const std::string& GxPin::GetBusWidth() const {
    return pinData_.GetBusWidth();
}

const std::string& GxPin::GetSlice() const {
    return pinData_.GetSlice();
}

const std::string& GxPin::GetAuto() const {
    return auto_ ? kYes : kNo;
}

std::string GxPin::GetDrcIcon() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    const QelErrInfo* info = pin ? pin->GetErrorInfo() : nullptr;
    // A pin that is gone and a pin without error info both show "Ok". Severities 0 to 4 map to
    // fixed labels. Any other severity is reported and also shows "Ok".
    if (!info) {
        return "Ok";
    }
    switch (info->GetSeverity()) {
    case 0:
        return "Ok";
    case 1:
        return "Info";
    case 2:
        return "Info/Warning";
    case 3:
        return "Warning";
    case 4:
        return "Error";
    default:
        Report(GxReports::kPinUnknownSeverity);
        return "Ok";
    }
}

std::string GxPin::GetDrcType() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    const QelErrInfo* info = pin ? pin->GetErrorInfo() : nullptr;
    if (!info) {
        return std::string();
    }
    // Unlike GetDrcIcon, a missing error info gives an empty string here, while info with an empty
    // type gives "Ok".
    return info->GetType().empty() ? std::string("Ok") : info->GetType();
}

std::string GxPin::GetDrcOrder() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    const QelErrInfo* info = pin ? pin->GetErrorInfo() : nullptr;
    return info ? info->GetOrder() : std::string();
}

// The strict accessors need the design pin: GetVxPin reports a pin that is gone, and the
// accessor then answers its tolerant default.

bool GxPin::IsTopLevel() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->IsTopLevel();
}

bool GxPin::IsDriver() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->IsDriver();
}

bool GxPin::IsGnd() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->IsGnd();
}

bool GxPin::IsVcc() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->IsVcc();
}

bool GxPin::IsBIMember() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->IsBIMember();
}

bool GxPin::IsBIPin() const {
    return pinData_.IsBIPin();
}

bool GxPin::IsSlice() const {
    return pinData_.IsSlice();
}

bool GxPin::IsExposed() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    // A gone design pin counts as exposed, while most other flags answer false for it.
    return pin ? pin->IsExposed() : true;
}

bool GxPin::IsPad() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->IsPad();
}

bool GxPin::IsBus() const {
    // A gone pin has size 0, so it is not a bus.
    return GetSize() > 1;
}

bool GxPin::IsConnected() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    // A pin the user tied open counts as connected.
    return pin && (pin->IsConnected() || pin->IsUserOpen());
}

bool GxPin::IsTiedOpen() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    return pin && pin->IsUserOpen();
}

bool GxPin::IsInverted() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    return pin && pin->IsInverted();
}

bool GxPin::IsTiedGnd() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->GetAttribute() == VxPinBase::ATTRIBUTE_GND;
}

bool GxPin::IsTiedVcc() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->GetAttribute() == VxPinBase::ATTRIBUTE_VCC;
}

bool GxPin::IsTiedConstant() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin && pin->IsTiedToConstantValue();
}

bool GxPin::IsConstant() const {
    return IsGnd() || IsVcc() || IsTiedConstant();
}

const std::string& GxPin::GetConstantValue() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    // The hex text is interned, so the returned reference stays valid. A gone pin answers "0".
    return pin ? Interned(GetHexValue(pin->GetConstantValue())) : kZero;
}

bool GxPin::IsPartiallyConnected() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    return pin && pin->IsPartiallyConnected();
}

std::shared_ptr<VxNetBase> GxPin::GetNet() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    return pin ? pin->GetNet().lock() : std::shared_ptr<VxNetBase>();
}

int GxPin::GetSize() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    return pin ? pin->GetSize() : 0;
}

const std::string& GxPin::GetBaseName() const {
    return pinData_.GetBaseName();
}

const std::string& GxPin::GetType() const {
    // Only size 1 is scalar. A gone pin has size 0 and reads as "vector".
    return GetSize() == 1 ? kScalar : kVector;
}

std::shared_ptr<VxPinBase> GxPin::GetVxPin() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    // Only a design pin that is gone is a loss: an empty grid pin never had one.
    if (!pin && HadDesignPin()) {
        Report(GxReports::kPinLost);
    }
    return pin;
}

const std::string& GxPin::GetComment() const {
    return kEmpty;
}

bool GxPin::HadDesignPin() const {
    // A weak reference that was never given a pin shares no ownership record with anything;
    // one whose pin died still has its record.
    const std::weak_ptr<VxPinBase> none;
    // A default weak_ptr shares no owner. A pin that was never set orders equal to it both ways,
    // while an expired pin still differs. For example, a GxPin built by the default constructor
    // answers false.
    return designPin_.owner_before(none) || none.owner_before(designPin_);
}

bool GxPin::IsEnabledByDefault() const {
    // A lost design pin is disabled and reported. A bus-interface member that is not exposed is
    // disabled. Otherwise the pin is enabled if it is visible or enabled by default.
    if (HadDesignPin() && designPin_.expired()) {
        GetVxPin();  // reports the lost design pin
        return false;
    }
    if (IsBIMember() && !IsExposed()) {
        return false;
    }
    return visible_ || defaultEnabled_;
}

std::string GxPin::GetQualifiedName(bool base) const {
    std::string text;
    AppendQualifiedName(text, base);
    return text;
}

void GxPin::AppendQualifiedName(std::string& text, bool base) const {
    text += GetInstanceName();
    text += ':';
    // The result is "instance:name", with the base name when base is true.
    text += base ? GetBaseName() : GetName();
}

int GxPin::GetOrder() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    // -1 marks a gone pin, and GetOrderString shows it as "n/a".
    return pin ? pin->GetOrder() : -1;
}

const std::string& GxPin::GetOrderString() const {
    const int order = GetOrder();
    if (order == -1) {
        return kNotAvailable;
    }
    // The number is interned so that a reference can be returned. Orders are bounded by the
    // design, so the set stays small.
    return Interned(std::to_string(order));
}

VxDirection GxPin::GetDirection() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    return pin ? pin->GetDirection() : VxDirection();
}

bool GxPin::IsConduit() const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    return pin && pin->IsConduit();
}

bool GxPin::HasNet() const {
    return GetNet() != nullptr;
}

std::shared_ptr<VxInstance> GxPin::GetInstance() const {
    std::shared_ptr<VxPinBase> pin = GetVxPin();
    if (!pin) {
        return std::shared_ptr<VxInstance>();
    }
    std::shared_ptr<VxInstance> instance = pin->GetInstance().lock();
    if (!instance) {
        Report(GxReports::kPinInstanceLost);
    }
    return instance;
}

std::shared_ptr<GxPin> GxPin::GetSharedFromThis() {
    return shared_from_this();
}

std::string GxPin::GetDebugID() const {
    std::ostringstream id;
    // The text reads as "inst:name {grid pin address}:{design pin address}", or ends in
    // "{invalid}" when the design pin is gone.
    id << GetQualifiedName(false) << " {" << static_cast<const void*>(this) << "}:{";
    if (std::shared_ptr<VxPinBase> pin = designPin_.lock()) {
        id << static_cast<const void*>(pin.get());
    } else {
        id << "invalid";
    }
    id << "}";
    return id.str();
}

void GxPin::Reset() {
    // A gone design pin keeps its last snapshot of names and bus data. Only a live pin refreshes
    // it.
    if (std::shared_ptr<VxPinBase> pin = designPin_.lock()) {
        pin->Accept(pinData_);
        // Members nobody has asked for are taken when first asked for.
        if (members_) {
            pin->Accept(*members_);
        }
    }
}

// The bits are read right to left in groups of four, and a short leftmost group is padded with
// zeros. For example, "101101" gives "1101" as D, then "10" padded to "0010" as 2, so the result
// is "2D". A group with any character other than 0 or 1 adds no digit. An empty result becomes
// "0".
std::string GxPin::GetHexValue(const std::string& bits) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string result;
    long n = static_cast<long>(bits.size());
    while (n > 0) {
        const long start = n > 4 ? n - 4 : 0;
        std::string chunk = bits.substr(start, n - start);
        n -= 4;
        chunk.insert(0, 4 - chunk.size(), '0');
        int value = 0;
        bool readable = true;
        for (char c : chunk) {
            if (c != '0' && c != '1') {
                readable = false;
                break;
            }
            value = value * 2 + (c - '0');
        }
        if (readable) {
            result.insert(result.begin(), kDigits[value]);
        }
    }
    return result.empty() ? kZero : result;
}

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<GxPin>& pin) {
    if (pin) {
        // A null pin still writes the line end.
        out << "\t\t\t" << pin->GetDebugID();
    }
    return out << std::endl;
}

// GxEmptyNetPin ----------------------------------------------------------------------------

GxEmptyNetPin::GxEmptyNetPin(std::shared_ptr<VxNetBase> net) : net_(std::move(net)) {}

// The pseudo-pin stands for a net without pins. It never had a design pin, so HadDesignPin is
// false and no loss is reported.
GxEmptyNetPin::~GxEmptyNetPin() = default;

std::string GxEmptyNetPin::GetDirectionName() const {
    return std::string();
}

std::string GxEmptyNetPin::GetDrcIcon() const {
    return "Ok";
}

std::string GxEmptyNetPin::GetDrcType() const {
    return std::string();
}

std::string GxEmptyNetPin::GetDrcOrder() const {
    return std::string();
}

std::shared_ptr<VxPinBase> GxEmptyNetPin::GetVxPin() const {
    // Returning null makes the inherited strict accessors answer their defaults without reporting
    // a loss.
    return std::shared_ptr<VxPinBase>();
}

}  // namespace Diredoz
