// The layout: field arrays and their editing rules, default layouts, the pin flow, copies and
// the reload check.
#include "layout/GxLayout.h"
#include "GxReports.h"

#include "filter/GxFilter.h"
#include "layout/GxFieldKinds.h"
#include "layout/GxLayoutFilter.h"
#include "model/DiRedoz.h"
#include "model/GxPin.h"

#include "QelAssert.h"
#include "SysPrint.h"
#include "VxModel.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace Diredoz {

namespace {

/// The kinds of the parking array, in their order there: the catalogue of every kind.
constexpr GxField::FieldType kParkingKinds[] = {
    GxField::Net,     GxField::Instance, GxField::DrcIcon,   GxField::DrcType, GxField::DrcOrder,
    GxField::Port,    GxField::Bus,      GxField::Direction, GxField::Auto,    GxField::Export,
    GxField::Conduit, GxField::Type,     GxField::Slice,     GxField::Comment, GxField::Order};
// Compile-time check of the catalogue table. GetParkingFields builds one parked field per entry,
// and lookups by type return the first match, so a repeated or missing kind would make parent
// links and CanAddField wrong.
static_assert(detail::IsEveryKindOnce(kParkingKinds), "the parking array holds every kind once");

// Every field array is a shared vector. Holders of the same pointer see each other's edits, which
// is why several methods clear and refill an array rather than replace it.
GxFieldArray NewArray() {
    return std::make_shared<GxFieldVector>();
}

// Instantiated once per kind by the macro below to fill the maker table.
template <GxField::FieldType Kind>
std::shared_ptr<GxField> MakeKind(GxField::Position pos, const std::shared_ptr<GxLayout>& layout) {
    return std::make_shared<GxFieldKind<Kind>>(pos, layout);
}

using FieldMaker = std::shared_ptr<GxField> (*)(GxField::Position,
                                                const std::shared_ptr<GxLayout>&);

/// The maker of each kind, indexed by its type value (none for NoType).
#define DIREDOZ_FIELD_MAKER(Kind) &MakeKind<GxField::Kind>,
// Slot 0 stays empty for NoType, so a type's integer value is its index. The entry at index i must
// make the kind whose value is i, so the macro must list the kinds in enum order from 1 up.
const FieldMaker kFieldMakers[] = {nullptr, DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_FIELD_MAKER)};
#undef DIREDOZ_FIELD_MAKER
// One slot for NoType plus one per kind; a kind added without a maker fails to compile here.
static_assert(std::size(kFieldMakers) == GxField::kKindCount + 1, "one maker per kind");

}  // namespace

// Looks up the maker by type value, e.g. value 3 calls kFieldMakers[3]. NoType, negative and
// out-of-range values give nullptr without a report. AddField then reports the null field.
std::shared_ptr<GxField> MakeField(GxField::FieldType type, GxField::Position pos,
                                   const std::shared_ptr<GxLayout>& layout) {
    // Range-checked against the table size rather than kKindCount, so the check and the array
    // cannot disagree.
    const int index = static_cast<int>(type);
    if (index <= 0 || index >= static_cast<int>(std::size(kFieldMakers))) {
        return nullptr;
    }
    return kFieldMakers[index](pos, layout);
}

// No name and no model. parking_ stays null until GetParkingFields first needs the catalogue.
GxLayout::GxLayout() : horizontal_(NewArray()), horizontalAbsent_(true) {}

// model_ is held weakly (GetDiRedoz locks it), so a layout does not keep its model alive.
GxLayout::GxLayout(std::string name, std::shared_ptr<DiRedoz> model)
    : horizontal_(NewArray()), name_(std::move(name)), model_(model) {}

// horizontal_ is made first so operator= finds an array to clear. Passing other to the
// enable_shared_from_this base does not copy its owner link, so the copy has no shared owner until
// make_shared finishes.
GxLayout::GxLayout(const GxLayout& other)
    : std::enable_shared_from_this<GxLayout>(other), horizontal_(NewArray()) {
    *this = other;
}

// Deep copy of the name, the parking and horizontal arrays and horizontalAbsent_ only. The pin
// sets, the top instance map and the model of this layout are left as they were.
GxLayout& GxLayout::operator=(const GxLayout& other) {
    if (this == &other) {
        return *this;  // emptying the arrays first would lose every field
    }
    name_ = other.name_;
    if (!other.parking_) {
        // A source that never made its catalogue of kinds (a layout read back from a text)
        // makes it on first use; so does the copy, which then behaves like its source.
        parking_ = nullptr;
    } else if (parking_) {
        // Clearing keeps the same shared vector, so holders of this layout's parking pointer see
        // the copied catalogue.
        parking_->clear();
    } else {
        // A parking array made now would be emptied at once, so an empty one stands for it
        // (and needs no shared owner, which a layout under construction does not have yet).
        parking_ = NewArray();
    }
    // Each parked field is cloned, so the copy and its source never share a field object.
    if (other.parking_) {
        for (const auto& field : *other.parking_) {
            parking_->push_back(field->Clone());
        }
    }
    if (horizontal_) {
        horizontal_->clear();
    } else {
        horizontal_ = NewArray();
    }
    // Taken from the source even when the source's horizontal array is null, in which case this
    // copy keeps an empty array.
    horizontalAbsent_ = other.horizontalAbsent_;
    if (other.horizontal_) {
        for (const auto& field : *other.horizontal_) {
            std::shared_ptr<GxField> copy = field->Clone();
            // Only when a catalogue exists: SetParent goes through GetParkingFields, which would
            // otherwise build one with shared_from_this, and a layout still being copy-constructed
            // has no shared owner. Without a catalogue the cloned fields stay unlinked.
            if (parking_) {
                SetParent(copy);
            }
            horizontal_->push_back(copy);
        }
    }
    return *this;
}

GxLayout::~GxLayout() = default;

// Arrays ----------------------------------------------------------------------------------

const GxFieldArray& GxLayout::GetParkingFields() {
    // Built on first use. One field per kParkingKinds entry is appended, so their orders run 0 to
    // 14 in table order. This needs a shared owner, because each field is made with
    // shared_from_this.
    if (!parking_) {
        parking_ = NewArray();
        for (GxField::FieldType type : kParkingKinds) {
            AddField(MakeField(type, GxField::Parking, shared_from_this()), parking_, -1);
        }
        Reorder(parking_);
    }
    return parking_;
}

// Hands back the member pointer itself, so edits reach the layout. The parking pointer may still
// be null here, because this const method does not build the catalogue. Any other position is
// reported and gets a fresh empty array whose edits go nowhere.
GxFieldArray GxLayout::GetFieldBasedArray(GxField::Position pos) const {
    switch (pos) {
    case GxField::Parking:
        return parking_;
    case GxField::Horizontal:
        return horizontal_;
    default:
        QEL_REPORT();
        return NewArray();
    }
}

// Parking fields first, then horizontal ones, in a new array that shares the field objects.
// Calling this builds the catalogue if it is missing.
GxFieldArray GxLayout::GetFields() {
    GxFieldArray all = NewArray();
    AddArrayFields(all, GetParkingFields());
    AddArrayFields(all, horizontal_);
    return all;
}

// Horizontal fields plus every top instance array, without the parking catalogue. It creates the
// empty instance map if there is none.
GxFieldArray GxLayout::GetAllFields() {
    GxFieldArray all = NewArray();
    AddArrayFields(all, horizontal_);
    for (const auto& entry : *GetTopInstanceFieldMap()) {
        AddArrayFields(all, entry.second);
    }
    return all;
}

bool GxLayout::IsNetView() const {
    return IsNetRow(horizontal_);
}

std::shared_ptr<GxField> GxLayout::GetFieldByType(GxField::FieldType type,
                                                  const GxFieldArray& array) {
    if (!array) {
        QEL_REPORT();
        return nullptr;
    }
    for (const auto& field : *array) {
        if (field->GetType() == type) {
            return field;
        }
    }
    return nullptr;
}

// Leading DrcIcon and DrcType fields are skipped, and the first other kind decides. [DrcType, Net,
// Slice] is true, [DrcType, Instance, Net] is false, and [DrcIcon] or an empty array is false.
bool GxLayout::IsNetRow(const GxFieldArray& array) {
    if (!array) {
        return false;
    }
    for (const auto& field : *array) {
        const GxField::FieldType type = field->GetType();
        if (type != GxField::DrcIcon && type != GxField::DrcType) {
            return type == GxField::Net;
        }
    }
    return false;
}

// The first Net or Instance anywhere in the array decides. [Port, Net] is true here, while
// IsNetRow gives false for it.
bool GxLayout::IsOldNetRow(const GxFieldArray& array) {
    if (!array) {
        return false;
    }
    for (const auto& field : *array) {
        if (field->GetType() == GxField::Net) {
            return true;
        }
        if (field->GetType() == GxField::Instance) {
            return false;
        }
    }
    return false;
}

void GxLayout::Accept(const GxFieldArray& array, GxFieldVisitor& visitor) {
    if (!array) {
        return;
    }
    for (const auto& field : *array) {
        field->Accept(visitor);
    }
}

// Shallow copy: a new vector sharing the same field objects. The Can* checks use it to try an edit
// without touching the real array. A null array gives an empty one.
GxFieldArray GxLayout::CloneFieldArray(const GxFieldArray& array) {
    return array ? std::make_shared<GxFieldVector>(*array) : NewArray();
}

// The target keeps its identity, so every holder of it sees the new contents. When from and to are
// the same array, the clear empties both, and it stays empty.
void GxLayout::CopyFieldArray(const GxFieldArray& from, const GxFieldArray& to) {
    if (!to) {
        QEL_REPORT();
        return;
    }
    to->clear();
    AddArrayFields(to, from);
}

// The target must not be null, since it is used unchecked. A null source adds nothing.
void GxLayout::AddArrayFields(const GxFieldArray& to, const GxFieldArray& from) {
    if (from) {
        to->insert(to->end(), from->begin(), from->end());
    }
}

// Editing ---------------------------------------------------------------------------------

bool GxLayout::AddField(const std::shared_ptr<GxField>& field, const GxFieldArray& array,
                        int index) {
    // An index in [0, size) inserts before that position; -1 or any larger index appends. Orders
    // are then renumbered, e.g. inserting at 1 into three fields gives orders 0 to 3. A second
    // field of the same kind is not refused here.
    if (!field || !array) {
        QEL_REPORT();
        return false;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < array->size()) {
        array->insert(array->begin() + index, field);
    } else {
        array->push_back(field);
    }
    Reorder(array);
    return true;
}

// The index is ignored, and the trial always appends, as AddHorzField does. The kind is refused
// when the array already has it, when the catalogue lacks it, or when it is unsupported. Adding
// Net to [DrcType] would turn an instance row into a net row, so it is refused. Adding Net to
// [Instance, Port] keeps the row an instance row, so it is allowed.
bool GxLayout::CanAddField(GxField::FieldType type, const GxFieldArray& array, int) {
    if (array && GetFieldByType(type, array)) {
        return false;
    }
    std::shared_ptr<GxField> parked = GetFieldByType(type, GetParkingFields());
    if (!parked) {
        QEL_REPORT();
        return false;
    }
    // A kind the layout text does not keep would be lost on the next save and reload.
    if (!parked->IsSupported()) {
        return false;
    }
    GxFieldArray candidate = CloneFieldArray(array);
    candidate->push_back(parked);
    return IsNetRow(candidate) == IsNetRow(array);
}

// The field is added even when its kind has no parked entry; only the parent link is then skipped,
// with a report.
void GxLayout::AddHorzField(const std::shared_ptr<GxField>& field) {
    if (!horizontal_) {
        horizontal_ = NewArray();
    }
    AddField(field, horizontal_, -1);
    if (!GetFieldByType(field->GetType(), GetParkingFields())) {
        QEL_REPORT();
        return;
    }
    SetParent(field);
}

// Links the field to the parked field of the same kind, building the catalogue if needed. A kind
// with no parked entry is left unlinked without a report.
void GxLayout::SetParent(const std::shared_ptr<GxField>& field) {
    if (std::shared_ptr<GxField> parked = GetFieldByType(field->GetType(), GetParkingFields())) {
        field->SetParent(parked);
    }
}

// The array must keep at least one field, and the field must be in it by pointer. In an instance
// row the Instance field can never go. The trial removal must keep the row's kind, e.g. removing
// Net from [DrcType, Net, Slice] leaves an instance row, so it is refused.
bool GxLayout::CanDeleteField(const std::shared_ptr<GxField>& field, const GxFieldArray& array) {
    if (!field || !array || array->size() < 2 ||
        std::find(array->begin(), array->end(), field) == array->end()) {
        return false;
    }
    const bool netRow = IsNetRow(array);
    if (!netRow && field->GetType() == GxField::Instance) {
        return false;
    }
    GxFieldArray candidate = CloneFieldArray(array);
    RemoveField(field, candidate);
    return IsNetRow(candidate) == netRow;
}

// Erases only the first entry that is the same pointer, and does not renumber; DeleteField
// renumbers afterwards.
void GxLayout::RemoveField(const std::shared_ptr<GxField>& field, const GxFieldArray& array) {
    if (!array) {
        return;
    }
    auto it = std::find(array->begin(), array->end(), field);
    if (it != array->end()) {
        array->erase(it);
    }
}

bool GxLayout::DeleteField(const std::shared_ptr<GxField>& field, const GxFieldArray& array) {
    if (!CanDeleteField(field, array)) {
        return false;
    }
    RemoveField(field, array);
    Reorder(array);
    return true;
}

// to may equal size, which moves the field to the end. The trial move on a shallow copy must not
// change whether the row is a net row.
bool GxLayout::CanMoveField(const GxFieldArray& array, int from, int to) {
    const int size = array ? static_cast<int>(array->size()) : 0;
    if (from < 0 || from >= size || to < 0 || to > size) {
        return false;
    }
    GxFieldArray candidate = CloneFieldArray(array);
    SwitchField(candidate, static_cast<unsigned>(from), static_cast<unsigned>(to));
    return IsNetRow(candidate) == IsNetRow(array);
}

// Values above INT_MAX are refused before being narrowed for CanMoveField, so they cannot wrap to
// negative indices.
void GxLayout::MoveField(const GxFieldArray& array, unsigned from, unsigned to) {
    const unsigned limit = static_cast<unsigned>(std::numeric_limits<int>::max());
    if (from > limit || to > limit ||
        !CanMoveField(array, static_cast<int>(from), static_cast<int>(to))) {
        return;
    }
    SwitchField(array, from, to);
    Reorder(array);
}

// Moving forward inserts the field after index to, then erases the old slot, so the field ends at
// index to. For example, [A,B,C,D] from 0 to 2 gives [A,B,C,A,D], then [B,C,A,D]. Moving back from
// 3 to 1 gives [A,D,B,C]. to == size ends at the last slot.
void GxLayout::SwitchField(const GxFieldArray& array, unsigned from, unsigned to) {
    if (!array || from >= array->size() || from == to) {
        return;
    }
    std::shared_ptr<GxField> field = (*array)[from];
    if (from > to) {
        array->erase(array->begin() + from);
        array->insert(array->begin() + to, field);
    } else {
        if (to + 1 < array->size()) {
            array->insert(array->begin() + to + 1, field);
        } else {
            array->push_back(field);
        }
        array->erase(array->begin() + from);
    }
}

// Orders always equal array positions 0..n-1 after this, which is what every edit restores.
void GxLayout::Reorder(const GxFieldArray& array) {
    if (!array) {
        return;
    }
    int order = 0;
    for (const auto& field : *array) {
        field->SetOrder(order++);
    }
}

// Defaults and whole-layout operations ----------------------------------------------------

namespace {
// DrcType goes first when drc is set, followed by the given kinds in order. The instance default
// is thus [DrcType, Instance, Port, Slice] with orders 0 to 3. make_shared gives the layout the
// owner that AddHorzField needs to build the catalogue for parent links.
std::shared_ptr<GxLayout> MakeDefaultLayout(const char* name, std::shared_ptr<DiRedoz> model,
                                            bool drc,
                                            std::initializer_list<GxField::FieldType> kinds) {
    auto layout = std::make_shared<GxLayout>(name, model);
    if (drc) {
        layout->AddHorzField(MakeField(GxField::DrcType, GxField::Horizontal, layout));
    }
    for (GxField::FieldType type : kinds) {
        layout->AddHorzField(MakeField(type, GxField::Horizontal, layout));
    }
    return layout;
}
}  // namespace

std::shared_ptr<GxLayout> GxLayout::GetDefaultInstanceLayout(std::shared_ptr<DiRedoz> model,
                                                             bool drc) {
    return MakeDefaultLayout("I2I", std::move(model), drc,
                             {GxField::Instance, GxField::Port, GxField::Slice});
}

std::shared_ptr<GxLayout> GxLayout::GetDefaultNetLayout(std::shared_ptr<DiRedoz> model, bool drc) {
    return MakeDefaultLayout("Net", std::move(model), drc, {GxField::Net, GxField::Slice});
}

// Created empty on first use, so callers never see a null map.
const std::shared_ptr<GxTopInstanceFieldMap>& GxLayout::GetTopInstanceFieldMap() {
    if (!topFields_) {
        topFields_ = std::make_shared<GxTopInstanceFieldMap>();
    }
    return topFields_;
}

// operator[] inserts an empty slot for a new name, which is then filled and kept, so later calls
// return the same shared array. The empty name is the top axis used by the pin flow.
GxFieldArray GxLayout::GetInstanceFields(const std::string& instance) {
    GxFieldArray& array = (*GetTopInstanceFieldMap())[instance];
    if (!array) {
        array = GetDefaultInstanceArray(instance);
    }
    return array;
}

// The empty name gets an Instance field, and any other name gets a Port field, both at Top
// position and named after the instance, in an array of one with order 0. Needs a shared owner for
// shared_from_this.
GxFieldArray GxLayout::GetDefaultInstanceArray(const std::string& instance) {
    GxFieldArray array = NewArray();
    GetParkingFields();
    const GxField::FieldType type = instance.empty() ? GxField::Instance : GxField::Port;
    std::shared_ptr<GxField> field = MakeField(type, GxField::Top, shared_from_this());
    field->SetInstanceName(instance);
    SetParent(field);
    array->push_back(field);
    Reorder(array);
    return array;
}

// NoType sorts every field. Only parking and horizontal fields are sorted, not the top instance
// arrays.
void GxLayout::Sort(GxField::FieldType type) {
    const GxFieldArray fields = GetFields();
    for (const auto& field : *fields) {
        if (type == GxField::NoType || field->GetType() == type) {
            field->GetFilter()->Sort(false);
        }
    }
}

// Renumbers the horizontal and top instance arrays; the parking catalogue is left as built.
void GxLayout::ReorderAll() {
    Reorder(horizontal_);
    for (const auto& entry : *GetTopInstanceFieldMap()) {
        Reorder(entry.second);
    }
}

// A negative start counts as 0, and a start at or past the end finds nothing.
bool GxLayout::ContainsCollapsed(int start, const GxFieldArray& array) {
    if (!array) {
        return false;
    }
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < array->size(); ++i) {
        if ((*array)[i]->GetFilter()->ContainsCollapsed()) {
            return true;
        }
    }
    return false;
}

// Same range rule as ContainsCollapsed: a negative start counts as 0.
void GxLayout::ExpandAll(int start, const GxFieldArray& array) {
    if (!array) {
        return;
    }
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < array->size(); ++i) {
        (*array)[i]->GetFilter()->ExpandAll();
    }
}

namespace {
/// The first difference between an axis and the fields that group it, or "".
std::string CheckAxis(const char* axis, const GxFieldArray& array,
                      const std::shared_ptr<GxPinSet>& pins) {
    // A null pin set is compared as empty.
    const GxPinSet none;
    const GxPinSet& shownOnAxis = pins ? *pins : none;
    if (!array) {
        return shownOnAxis.empty() ? std::string()
                                   : std::string(axis) + " axis: pins but no fields";
    }
    // Each field must pass its filter's own check and show exactly the axis pins. With axis
    // {p1,p2} and buckets showing only {p1}, the message reads "shows 1 pins, the axis 2".
    for (const auto& field : *array) {
        const std::string where = std::string(axis) + " field " + field->GetName() + ": ";
        const std::shared_ptr<GxFilter> filter = field->GetFilter();
        if (!filter) {
            return where + "no filter";
        }
        const std::string own = filter->Check();
        if (!own.empty()) {
            return where + own;
        }
        GxPinSet shown;
        for (const auto& bucket : filter->GetValueMap()->get<name>()) {
            shown.insert(bucket->GetShowPins()->begin(), bucket->GetShowPins()->end());
        }
        // Both sets use the same ordering, so a size check plus an element-wise walk proves they
        // are equal.
        if (shown.size() != shownOnAxis.size() ||
            !std::equal(shown.begin(), shown.end(), shownOnAxis.begin())) {
            return where + "shows " + std::to_string(shown.size()) + " pins, the axis " +
                   std::to_string(shownOnAxis.size());
        }
    }
    return std::string();
}
}  // namespace

// Compiled only with DIREDOZ_SELF_CHECK; otherwise a no-op. Every pin flow entry point calls it
// after its step.
void GxLayout::SelfCheck() {
#ifdef DIREDOZ_SELF_CHECK
    const std::string difference = Check();
    if (!difference.empty()) {
        SysFilteredDebugPrintf("", "layout self-check: " + difference + "\n");
        QEL_REPORT();
    }
#endif
}

// The left axis pairs leftPins_ with horizontal_; the top axis pairs topPins_ with the "" instance
// array. find is used instead of GetInstanceFields so checking never creates an array. A missing
// entry passes only while no top pins exist.
std::string GxLayout::Check() {
    std::string left = CheckAxis("left", horizontal_, leftPins_);
    if (!left.empty()) {
        return left;
    }
    GxFieldArray top;
    if (topFields_) {
        const auto found = topFields_->find("");
        if (found != topFields_->end()) {
            top = found->second;
        }
    }
    return CheckAxis("top", top, topPins_);
}

// The header line is printed even for a null array.
void GxLayout::DumpFieldArray(const std::string& prefix, const GxFieldArray& array) {
    SysFilteredDebugPrintf("DIREDOZ", "---------------> " + prefix);
    if (!array) {
        return;
    }
    for (const auto& field : *array) {
        field->Dump(prefix);
    }
}

// Copies and diagnostics ------------------------------------------------------------------

std::shared_ptr<GxLayout> GxLayout::Clone() const {
    // Copy construction inside make_shared, so the copy has a shared owner only once the copy is
    // complete.
    return std::make_shared<GxLayout>(*this);
}

// Round trip through the layout text. The pin name map is first filled with the enabled pins, as
// Test does, and the model is set again on the copy after reading. If the model is gone, it is
// reported and null is passed on.
std::shared_ptr<GxLayout> GxLayout::Duplicate() {
    SetPinNameMap(GetEnabledPins());
    const std::shared_ptr<DiRedoz> model = GetDiRedoz();
    std::shared_ptr<GxLayout> copy = FromXML(model, ToXML());
    copy->SetModel(model);
    return copy;
}

namespace {
/// Writes the text to a new file at path, replacing one that exists; false when it fails.
bool WriteTextFile(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte. The state checked after close() reflects a failed
    // open, write or close.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}
}  // namespace

// Writes both texts beside the given path for inspection. A failed write is reported, but the
// comparison still runs, and any difference between the two texts is reported.
void GxLayout::Test(const std::string& path) {
    SetPinNameMap(GetEnabledPins());
    const std::string first = ToXML();
    if (!WriteTextFile(path + "_0.xml", first)) {
        QEL_REPORT();
    }
    const std::shared_ptr<GxLayout> copy = FromXML(GetDiRedoz(), first);
    const std::string second = copy->ToXML();
    if (!WriteTextFile(path + "_1.xml", second)) {
        QEL_REPORT();
    }
    if (first != second) {
        Report(GxReports::kLayoutReloadDiffers);
    }
}

void GxLayout::Dump() const {}

void GxLayout::Dump(const std::string& /*title*/) const {}

bool GxLayout::Save(const std::string& /*path*/) const {
    return false;
}

std::shared_ptr<GxLayout> GxLayout::Load(const std::string& /*path*/) {
    return nullptr;
}

// The shared map is cleared first, so a null set leaves it empty. Null pins inside the set are
// reported but still handed to Fill.
void GxLayout::SetPinNameMap(const std::shared_ptr<GxPinSet>& pins) {
    const std::shared_ptr<GxPinNameMap> map = GxPinNameMap::GetMap();
    map->clear();
    if (!pins) {
        QEL_REPORT();
        return;
    }
    for (const auto& pin : *pins) {
        if (!pin) {
            QEL_REPORT();
        }
    }
    map->Fill(pins->begin(), pins->end());
}

// Keyed by qualified name, so a later pin with the same name replaces the earlier one.
void GxLayout::AddPinToNameMap(const std::shared_ptr<GxPin>& pin,
                               const std::shared_ptr<GxPinNameMap>& map) {
    if (!pin || !map) {
        QEL_REPORT();
        return;
    }
    (*map)[pin->GetQualifiedName(false)] = pin;
}

// Pin flow --------------------------------------------------------------------------------

namespace {
/// The batch itself, or a copy of it when it is the axis set or one of the bucket sets of the
/// array's fields: the steps change those while the batch is being walked, so the batch
/// behaves as if handed a copy.
std::shared_ptr<GxPinSet> Detached(const std::shared_ptr<GxPinSet>& pins, const GxPinSet* axis,
                                   const GxFieldArray& array) {
    // Compared by identity: the axis by address, and each field's bucket sets via HoldsPinSet.
    // Only a held batch is copied; any other is passed through as is.
    bool held = pins.get() == axis;
    if (!held && array) {
        for (const auto& field : *array) {
            if (field->GetFilter()->HoldsPinSet(*pins)) {
                held = true;
                break;
            }
        }
    }
    return held ? std::make_shared<GxPinSet>(pins->begin(), pins->end()) : pins;
}
}  // namespace

// Each field in array order receives the same batch through the member pointer.
void GxLayout::TellFields(const GxFieldArray& array, FieldOperation operation,
                          const std::shared_ptr<GxPinSet>& pins) {
    // Every caller hands a batch that no field holds: detached, or a set made for the call.
    if (!array) {
        return;
    }
    for (const auto& field : *array) {
        ((*field).*operation)(pins);
    }
}

void GxLayout::AddPins(const std::shared_ptr<GxPinSet>& given, GxPinSet& axis,
                       const GxFieldArray& array) {
    // The axis is updated before the fields, both from the same detached batch.
    const std::shared_ptr<GxPinSet> pins = Detached(given, &axis, array);
    axis.insert(pins->begin(), pins->end());
    TellFields(array, &GxField::AddPins, pins);
}

void GxLayout::RemovePins(const std::shared_ptr<GxPinSet>& given, GxPinSet& axis,
                          const GxFieldArray& array) {
    const std::shared_ptr<GxPinSet> pins = Detached(given, &axis, array);
    for (const auto& pin : *pins) {
        axis.Remove(pin);
    }
    TellFields(array, &GxField::RemovePins, pins);
}

void GxLayout::ChangePins(const std::shared_ptr<GxPinSet>& given, GxPinSet& axis,
                          const GxFieldArray& array) {
    // Only the first field's pin map is consulted. A pin it has never seen, and that is not on the
    // axis, is added to the axis. A null or empty array, or a first field without a filter, leaves
    // the axis untouched.
    const std::shared_ptr<GxPinSet> pins = Detached(given, &axis, array);
    // The fields take in a changed pin they have never seen, shown: so does the axis (a pin
    // that stopped being a constant, say), or the axis would count it as hidden.
    if (array && !array->empty()) {
        const std::shared_ptr<GxFilter> first = array->front()->GetFilter();
        // The filter's map answers for nearly every pin without a search of the axis.
        for (const auto& pin : *pins) {
            if (first && first->GetPinMap().find(pin) == first->GetPinMap().end() &&
                !axis.contains(pin)) {
                axis.insert(pin);
            }
        }
    }
    TellFields(array, &GxField::ChangePins, pins);
}

void GxLayout::ShowPins(const std::shared_ptr<GxPinSet>& pins, GxPinSet& axis,
                        const GxFieldArray& array) {
    // No detaching is needed: the fields get a new set holding only pins not yet on the axis. With
    // axis {a} and pins {a,b}, only {b} is added and sent, and nothing is sent when every pin is
    // already shown.
    auto shown = std::make_shared<GxPinSet>();
    for (const auto& pin : *pins) {
        if (!axis.contains(pin)) {
            shown->insert(pin);
        }
    }
    if (shown->empty()) {
        return;
    }
    axis.insert(shown->begin(), shown->end());
    TellFields(array, &GxField::ShowPins, shown);
}

void GxLayout::HidePins(const std::shared_ptr<GxPinSet>& pins, GxPinSet& axis,
                        const GxFieldArray& array) {
    // Only pins currently on the axis are removed and sent, so hiding a hidden pin does nothing.
    auto hidden = std::make_shared<GxPinSet>();
    for (const auto& pin : *pins) {
        if (axis.contains(pin)) {
            hidden->insert(pin);
        }
    }
    if (hidden->empty()) {
        return;
    }
    for (const auto& pin : *hidden) {
        axis.Remove(pin);
    }
    TellFields(array, &GxField::HidePins, hidden);
}

namespace {
/// Hands a batch to one axis: nothing for an empty batch, else the core step with the axis
/// set and array.
template <typename Step>
void OnAxis(const std::shared_ptr<GxPinSet>& pins, Step&& step) {
    // A null or empty batch skips the step; the callers still run SelfCheck.
    if (pins && !pins->empty()) {
        step();
    }
}
}  // namespace

void GxLayout::AddLeftPins(const std::shared_ptr<GxPinSet>& pins) {
    // The left axis pairs leftPins_, made on first use, with the horizontal array.
    OnAxis(pins, [&] { AddPins(pins, *GetLeftPins(), horizontal_); });
    SelfCheck();
}

void GxLayout::RemoveLeftPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { RemovePins(pins, *GetLeftPins(), horizontal_); });
    SelfCheck();
}

void GxLayout::ChangeLeftPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { ChangePins(pins, *GetLeftPins(), horizontal_); });
    SelfCheck();
}

void GxLayout::ShowLeftPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { ShowPins(pins, *GetLeftPins(), horizontal_); });
    SelfCheck();
}

void GxLayout::HideLeftPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { HidePins(pins, *GetLeftPins(), horizontal_); });
    SelfCheck();
}

void GxLayout::AddTopPins(const std::shared_ptr<GxPinSet>& pins) {
    // GetInstanceFields("") creates the default top array with an Instance field when none exists,
    // so a top pin call needs a shared owner.
    OnAxis(pins, [&] { AddPins(pins, *GetTopPins(), GetInstanceFields("")); });
    SelfCheck();
}

void GxLayout::RemoveTopPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { RemovePins(pins, *GetTopPins(), GetInstanceFields("")); });
    SelfCheck();
}

void GxLayout::ChangeTopPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { ChangePins(pins, *GetTopPins(), GetInstanceFields("")); });
    SelfCheck();
}

void GxLayout::ShowTopPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { ShowPins(pins, *GetTopPins(), GetInstanceFields("")); });
    SelfCheck();
}

void GxLayout::HideTopPins(const std::shared_ptr<GxPinSet>& pins) {
    OnAxis(pins, [&] { HidePins(pins, *GetTopPins(), GetInstanceFields("")); });
    SelfCheck();
}

// Stored weakly; the caller must keep the model alive.
void GxLayout::SetModel(std::shared_ptr<DiRedoz> model) {
    model_ = model;
}

// An expired model is reported, and null is returned to the caller.
std::shared_ptr<DiRedoz> GxLayout::GetDiRedoz() const {
    std::shared_ptr<DiRedoz> model = model_.lock();
    if (!model) {
        Report(GxReports::kLayoutModelGone);
    }
    return model;
}

// Null when the model is gone, after GetDiRedoz has reported it.
std::shared_ptr<Vxmodel::VxModel> GxLayout::GetVxModel() const {
    std::shared_ptr<DiRedoz> model = GetDiRedoz();
    return model ? model->GetVxModel() : std::shared_ptr<Vxmodel::VxModel>();
}

const std::shared_ptr<GxPinSet>& GxLayout::GetLeftPins() {
    if (!leftPins_) {
        leftPins_ = std::make_shared<GxPinSet>();
    }
    return leftPins_;
}

const std::shared_ptr<GxPinSet>& GxLayout::GetTopPins() {
    if (!topPins_) {
        topPins_ = std::make_shared<GxPinSet>();
    }
    return topPins_;
}

std::shared_ptr<GxPinSet> GxLayout::GetEnabledPins() {
    const std::vector<std::shared_ptr<GxPin>> enabled = GetEnabledPinList();
    // In set order already, so the set is built without searching.
    return std::make_shared<GxPinSet>(enabled.begin(), enabled.end());
}

// Pins from the model's pin map that are enabled by default, with null entries skipped. Instance
// rows also drop the model's constant pins. The list is sorted with the set's own comparator,
// which GetEnabledPins relies on. If the model is gone, the list is empty.
std::vector<std::shared_ptr<GxPin>> GxLayout::GetEnabledPinList() {
    std::vector<std::shared_ptr<GxPin>> enabled;
    std::shared_ptr<DiRedoz> model = GetDiRedoz();
    if (!model) {
        return enabled;
    }
    const std::shared_ptr<GxPinMap> map = model->GetPinMap();
    enabled.reserve(map->size());
    for (const auto& entry : *map) {
        if (entry.second && entry.second->IsEnabledByDefault()) {
            enabled.push_back(entry.second);
        }
    }
    if (!IsNetRow(horizontal_)) {
        const std::shared_ptr<GxPinSet> constants = model->GetConstPins();
        enabled.erase(std::remove_if(enabled.begin(), enabled.end(),
                                     [&constants](const std::shared_ptr<GxPin>& pin) {
                                         return constants->contains(pin);
                                     }),
                      enabled.end());
    }
    std::sort(enabled.begin(), enabled.end(), GxPinSet::Set::key_compare());
    return enabled;
}

// In a net row the same set is returned, not a copy. Otherwise a new set without the constant pins
// is returned, or an unchanged copy if the model is gone. pins must not be null.
std::shared_ptr<GxPinSet> GxLayout::RemoveConstPins(const std::shared_ptr<GxPinSet>& pins) {
    if (IsNetRow(horizontal_)) {
        return pins;
    }
    auto result = std::make_shared<GxPinSet>(pins->begin(), pins->end());
    if (std::shared_ptr<DiRedoz> model = GetDiRedoz()) {
        const std::shared_ptr<GxPinSet> constants = model->GetConstPins();
        for (const auto& pin : *constants) {
            result->Remove(pin);
        }
    }
    return result;
}

// Shows every enabled pin not yet on the left axis; pins already shown are not hidden.
void GxLayout::ResetLeftPins() {
    ShowLeftPins(GetEnabledPins());
}

// Same as ResetLeftPins for the top axis, which creates the top array if it is missing.
void GxLayout::ResetTopPins() {
    ShowTopPins(GetEnabledPins());
}

}  // namespace Diredoz
