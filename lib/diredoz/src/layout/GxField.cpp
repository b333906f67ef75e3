// The field base: identity, links to its layout and parked counterpart, and the forwarding of
// pin batches to the field's filter.
#include "layout/GxField.h"

#include "filter/GxFilter.h"
#include "model/GxPinSet.h"

#include "QelAssert.h"

namespace Diredoz {

namespace {}  // namespace

GxField::GxField() = default;

GxField::GxField(const std::string& name) : name_(name) {}

GxField::GxField(const std::string& name, FieldType type, Position pos,
                 std::shared_ptr<GxLayout> layout, const std::string& instance)
    : name_(name), instance_(instance), pos_(pos), type_(type), layout_(layout) {}

// The copy constructor delegates to the default constructor and then to operator=, so all copying
// is done in one place.
GxField::GxField(const GxField& other) : GxField() {
    *this = other;
}

// The assignment copies the name, position, type, order, layout, parent and instance. It adds
// nothing else, so no filter state comes across from the source.
GxField& GxField::operator=(const GxField& other) {
    if (this == &other) {
        return *this;
    }
    name_ = other.name_;
    pos_ = other.pos_;
    type_ = other.type_;
    order_ = other.order_;
    layout_ = other.GetLayout();
    SetParent(other.GetParent());
    instance_ = other.instance_;
    return *this;
}

GxField::~GxField() = default;

// Clone produces a plain GxField; a kind that needs its own copy overrides this.
std::shared_ptr<GxField> GxField::Clone() const {
    return std::make_shared<GxField>(*this);
}

// The base field has no Visit overload of its own, so reaching this method is reported and the
// visitor is not called.
void GxField::Accept(GxFieldVisitor& /*visitor*/) {
    QEL_REPORT();
}

// The base field makes no filter, so GetFilter on a plain field reports and returns null. With no
// filter, Forward and Dump do nothing.
std::shared_ptr<GxFilter> GxField::MakeFilter() {
    return nullptr;
}

std::string GxField::GetPinValue(const std::shared_ptr<GxPin>& /*pin*/) const {
    QEL_REPORT();
    return std::string();
}

std::string GxField::GetDisplayValue(const std::shared_ptr<GxPin>& pin) const {
    return GetPinValue(pin);
}

const std::string& GxField::GetName() const {
    return name_;
}

bool GxField::IsSupported() const {
    return true;
}

void GxField::SetLayout(std::shared_ptr<GxLayout> layout) {
    layout_ = layout;
}

// MakeFilter is asked again on every call, and the filter it returns is then pointed back at this
// field. weak_from_this().lock() yields null when the field is not owned by a shared_ptr.
std::shared_ptr<GxFilter> GxField::GetFilter() {
    std::shared_ptr<GxFilter> filter = MakeFilter();
    if (!filter) {
        QEL_REPORT();
        return filter;
    }
    filter->SetField(weak_from_this().lock());
    return filter;
}

namespace {

/// Hands a non-empty batch to the field's filter; an empty batch makes nothing.
void Forward(GxField& field, const std::shared_ptr<GxPinSet>& pins,
             void (GxFilter::*operation)(std::shared_ptr<GxPinSet>)) {
    // Only a non-null empty set stops here, and it stops before any filter is made. A null set
    // passes this test and is handed on as it is.
    if (pins && pins->empty()) {
        return;
    }
    if (const std::shared_ptr<GxFilter> filter = field.GetFilter()) {
        ((*filter).*operation)(pins);
    }
}

}  // namespace

void GxField::AddPins(std::shared_ptr<GxPinSet> pins) {
    Forward(*this, pins, &GxFilter::AddPins);
}

void GxField::RemovePins(std::shared_ptr<GxPinSet> pins) {
    Forward(*this, pins, &GxFilter::RemovePins);
}

void GxField::ChangePins(std::shared_ptr<GxPinSet> pins) {
    Forward(*this, pins, &GxFilter::ChangePins);
}

void GxField::HidePins(std::shared_ptr<GxPinSet> pins) {
    Forward(*this, pins, &GxFilter::HidePins);
}

void GxField::ShowPins(std::shared_ptr<GxPinSet> pins) {
    Forward(*this, pins, &GxFilter::ShowPins);
}

// Dump also goes through GetFilter, so dumping a field can create its filter.
void GxField::Dump(const std::string& prefix) {
    if (const std::shared_ptr<GxFilter> filter = GetFilter()) {
        filter->Dump(prefix);
    }
}

GxFieldVisitor::~GxFieldVisitor() = default;

}  // namespace Diredoz
