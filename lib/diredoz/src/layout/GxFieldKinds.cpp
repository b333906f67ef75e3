// The field kinds: the table of what sets each apart, and the template that reads it.
#include "layout/GxFieldKinds.h"
#include "GxReports.h"

#include "filter/GxFilterKinds.h"
#include "model/GxPin.h"

#include "QelAssert.h"
#include "VxNet.h"

namespace Diredoz {

namespace {

/// What sets one field kind apart.
struct FieldRow {
    GxField::FieldType kind;                        // the kind of the row
    const char* name;                               // display name
    bool supported;                                 // kept when a stored layout is read
    std::string (*pinValue)(const GxPin& pin);      // the value the pin is grouped under
    std::string (*displayValue)(const GxPin& pin);  // the text shown, if not the value
};

// Writes a flag as "1" or "0". The Export and Conduit rows group pins under these two values.
std::string Flag(bool on) {
    return on ? "1" : "0";
}

// Replaces an empty value with a placeholder. For example, a pin with net name "" groups under
// "(unconnected)".
std::string OrWhenEmpty(std::string value, const char* empty) {
    return value.empty() ? std::string(empty) : value;
}

using K = GxField;

/// Indexed by FieldType.
constexpr FieldRow kFieldRows[] = {
    {K::NoType, "", true, [](const GxPin&) { return std::string(); }, nullptr},
    {K::Net, "Net", true,
     [](const GxPin& p) { return OrWhenEmpty(p.GetNetName(), "(unconnected)"); }, nullptr},
    {K::Instance, "Instance", true, [](const GxPin& p) { return p.GetInstanceName(); }, nullptr},
    {K::Port, "Port Name", true, [](const GxPin& p) { return p.GetBaseName(); }, nullptr},
    {K::Direction, "Direction", true, [](const GxPin& p) { return p.GetDirectionName(); }, nullptr},
    {K::Bus, "Width", true, [](const GxPin& p) { return p.GetBusWidth(); }, nullptr},
    {K::Auto, "Auto", false, [](const GxPin& p) { return p.GetAuto(); }, nullptr},
    {K::Comment, "Comment", false, [](const GxPin& p) { return p.GetComment(); }, nullptr},
    {K::Order, "Order", false, [](const GxPin& p) { return p.GetOrderString(); }, nullptr},
    {K::Slice, "Slice", true, [](const GxPin& p) { return OrWhenEmpty(p.GetSlice(), "(Scalar)"); },
     [](const GxPin& p) { return p.GetSlice(); }},
    {K::Export, "Export", false,
     [](const GxPin& p) {
         // Export reads "1" only when the pin has a net and that net has a top-level pin. A pin
         // with no net reads "0".
         const std::shared_ptr<Vxmodel::VxNetBase> net = p.GetNet();
         return Flag(net && net->HasTopLevelPin());
     },
     nullptr},
    {K::Type, "Type", false, [](const GxPin& p) { return p.GetType(); }, nullptr},
    {K::Conduit, "Conduit", false, [](const GxPin& p) { return Flag(p.IsConduit()); }, nullptr},
    {K::DrcIcon, "Type", true, [](const GxPin& p) { return p.GetDrcIcon(); }, nullptr},
    {K::DrcType, "Message", true, [](const GxPin& p) { return p.GetDrcType(); }, nullptr},
    {K::DrcOrder, "Drc Order", true, [](const GxPin& p) { return p.GetDrcOrder(); }, nullptr},
};
// This check is what lets RowOf index the table directly by the kind's enum value.
static_assert(detail::IsIndexedByKind(kFieldRows), "one row per kind, in FieldType order");

// Row i is the row of kind i, as the static_assert above requires.
const FieldRow& RowOf(GxField::FieldType kind) {
    return kFieldRows[kind];
}

/// The row's getter applied to the pin; an empty pin is reported and reads "".
std::string Read(std::string (*getter)(const GxPin&), const std::shared_ptr<GxPin>& pin) {
    // A null pin gives "" for both the pin value and the display value.
    if (!pin) {
        Report(GxReports::kFieldEmptyPin);
        return std::string();
    }
    return getter(*pin);
}

}  // namespace

// The default form sets only the name, taken from the table. The type, position and layout keep
// the base defaults.
template <GxField::FieldType Kind>
GxFieldKind<Kind>::GxFieldKind() : GxField(RowOf(Kind).name) {}

template <GxField::FieldType Kind>
GxFieldKind<Kind>::GxFieldKind(Position pos, std::shared_ptr<GxLayout> layout)
    : GxField(RowOf(Kind).name, Kind, pos, std::move(layout), std::string()) {}

// The copy constructor goes through operator=, so the filter is copied in one place.
template <GxField::FieldType Kind>
GxFieldKind<Kind>::GxFieldKind(const GxFieldKind& other) : GxField() {
    *this = other;
}

template <GxField::FieldType Kind>
GxFieldKind<Kind>& GxFieldKind<Kind>::operator=(const GxFieldKind& other) {
    if (this == &other) {
        return *this;  // cloning its own filter would drop the field's buckets
    }
    // The base members are copied first, and then the filter.
    GxField::operator=(other);
    // The source's filter is made on demand, as every read of a field's filter does.
    const std::shared_ptr<GxFilter> source = const_cast<GxFieldKind&>(other).GetFilter();
    // The copy gets its own clone of the source's buckets. GetFilter re-points the clone at this
    // field through SetField the next time it is called.
    filter_ = source ? std::static_pointer_cast<Filter>(source->Clone()) : nullptr;
    return *this;
}

template <GxField::FieldType Kind>
GxFieldKind<Kind>::~GxFieldKind() = default;

template <GxField::FieldType Kind>
std::shared_ptr<GxField> GxFieldKind<Kind>::Clone() const {
    // make_shared runs the copy constructor above, so the clone carries a copied filter.
    return std::make_shared<GxFieldKind>(*this);
}

template <GxField::FieldType Kind>
void GxFieldKind<Kind>::Accept(GxFieldVisitor& visitor) {
    // Because *this has the exact kind type, the visitor's Visit overload for this kind is the one
    // chosen.
    visitor.Visit(*this);
}

template <GxField::FieldType Kind>
std::shared_ptr<GxFilter> GxFieldKind<Kind>::MakeFilter() {
    // The filter is made once per field and reused on every later call, so all pin batches land in
    // the same buckets.
    if (!filter_) {
        filter_ = std::make_shared<Filter>(weak_from_this().lock());
    }
    return filter_;
}

template <GxField::FieldType Kind>
std::string GxFieldKind<Kind>::GetPinValue(const std::shared_ptr<GxPin>& pin) const {
    return Read(RowOf(Kind).pinValue, pin);
}

template <GxField::FieldType Kind>
std::string GxFieldKind<Kind>::GetDisplayValue(const std::shared_ptr<GxPin>& pin) const {
    const FieldRow& row = RowOf(Kind);
    // A null displayValue falls back to pinValue. For Slice, a scalar pin groups under "(Scalar)"
    // but displays "".
    return Read(row.displayValue ? row.displayValue : row.pinValue, pin);
}

template <GxField::FieldType Kind>
const std::string& GxFieldKind<Kind>::GetName() const {
    // A Direction field always returns the name from its table row, whatever name_ holds.
    if (Kind == GxField::Direction) {
        static const std::string fixed(RowOf(Kind).name);
        return fixed;
    }
    return GxField::GetName();
}

template <GxField::FieldType Kind>
bool GxFieldKind<Kind>::IsSupported() const {
    // The Auto, Comment, Order, Export, Type and Conduit rows are false here; every other kind is
    // true.
    return RowOf(Kind).supported;
}

// This explicitly instantiates the template for each kind the macro lists, so the definitions in
// this file are available to other files.
#define DIREDOZ_MAKE_FIELD(Kind) template class GxFieldKind<GxField::Kind>;
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_MAKE_FIELD)
#undef DIREDOZ_MAKE_FIELD

}  // namespace Diredoz
