// The layout document: writing a layout's name and fields as document objects, and rebuilding
// a layout from the objects of a read document.
#include "layout/GxPersistLayoutDoc.h"

#include "layout/GxLayout.h"

#include "QelAssert.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace Diredoz {

namespace {

const char* const kLayoutTag = "layout";
const char* const kFieldTag = "gxField";
const char* const kFilterTag = "gxFilter";

/// The attribute as an int; false when it is missing or not a whole decimal int.
bool IntAttribute(const PersistXMLAtom& atom, const char* name, int& value) {
    std::string text;
    if (!atom.findAttribute(name, text) || text.empty()) {
        return false;
    }
    // strtol sets errno only on a range error and never clears it, so a value left by an earlier
    // call would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 10 with a full-consume check: "42" gives 42, "-7" gives -7, "42x" stops at 'x' and is
    // rejected; strtol skips leading white space, so " 5" is accepted as 5.
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Where long is wider than int, "3000000000" parses without errno and is caught by the bounds;
    // where they are the same width, errno catches it.
    if (errno != 0 || *end != '\0' || parsed < std::numeric_limits<int>::min() ||
        parsed > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

// Filters ---------------------------------------------------------------------------------

GxPersistFilter::PersistFilterValue::PersistFilterValue(const ValuePair& /*pair*/)
    : PersistObject("valuePair", std::string()) {}

GxPersistFilter::PersistFilterValue::~PersistFilterValue() = default;

GxPersistFilter::PersistFilterValue::ValuePair
GxPersistFilter::PersistFilterValue::GetFilterValuePair() const {
    return ValuePair(std::string(), std::make_pair(0, false));
}

GxPersistFilter::GxPersistFilter() : PersistObject(kFilterTag, std::string()) {}

GxPersistFilter::GxPersistFilter(std::shared_ptr<GxFilter> /*filter*/) : GxPersistFilter() {}

GxPersistFilter::~GxPersistFilter() = default;

void GxPersistFilter::AddContentsToField(std::shared_ptr<GxField> /*field*/) const {}

void GxPersistFilter::ClearFilterIDMap() {}

void GxPersistFilter::FillFilterIDMap(std::shared_ptr<GxLayout> /*layout*/) {}

int GxPersistFilter::GetIdOfFilter(std::shared_ptr<GxFilter> /*filter*/) {
    return -1;
}

std::shared_ptr<GxFilter> GxPersistFilter::GetFilterById(int /*id*/) {
    return nullptr;
}

// Fields ----------------------------------------------------------------------------------

GxPersistField::GxPersistField() : PersistObject(kFieldTag, std::string()) {}

GxPersistField::GxPersistField(std::shared_ptr<GxField> field) : GxPersistField() {
    field2persist(field);
}

GxPersistField::~GxPersistField() = default;

// With a null field the object keeps only its tag and no attributes, so reading it back fails in
// fillBasicInfo and the field is skipped.
void GxPersistField::field2persist(const std::shared_ptr<GxField>& field) {
    if (!field) {
        QEL_REPORT();
        return;
    }
    // The enums are stored as plain ints; persist2field casts them back, so the enum values must
    // stay stable between write and read.
    setAttribute("type", static_cast<int>(field->GetType()));
    setAttribute("order", field->GetOrder());
    setAttribute("position", static_cast<int>(field->GetPos()));
    // Each field gets one filter child, which fillFilters picks out by kFilterTag when reading.
    addObject(std::make_shared<GxPersistFilter>(field->GetFilter()));
}

std::shared_ptr<GxField> GxPersistField::GetField() const {
    return persist2field();
}

bool GxPersistField::fillBasicInfo(int& type, int& order, int& position) const {
    const std::shared_ptr<PersistXMLAtom>& atom = getAtom();
    // All three attributes must parse; the && chain stops at the first failure, so a bad "type"
    // leaves order and position at the caller's zeros.
    return atom && IntAttribute(*atom, "type", type) && IntAttribute(*atom, "order", order) &&
           IntAttribute(*atom, "position", position);
}

std::shared_ptr<GxField> GxPersistField::persist2field() const {
    int type = 0;
    int order = 0;
    int position = 0;
    if (!fillBasicInfo(type, order, position)) {
        QEL_REPORT();
        return nullptr;
    }
    // The position is checked before MakeField so that an unknown number never reaches the enum
    // cast below.
    if (position != GxField::Parking && position != GxField::Horizontal) {
        // Only the parked and horizontal fields are written; no other array is rebuilt.
        QEL_REPORT();
        return nullptr;
    }
    std::shared_ptr<GxField> field = MakeField(static_cast<GxField::FieldType>(type),
                                               static_cast<GxField::Position>(position), nullptr);
    if (!field) {
        QEL_REPORT();
        return nullptr;
    }
    // The stored order is set here, but fillFields renumbers every field by its place in its array
    // afterwards.
    field->SetOrder(order);
    fillFilters(field);
    return field;
}

void GxPersistField::fillFilters(const std::shared_ptr<GxField>& field) const {
    // getAtom() is dereferenced unchecked; this is reached only after fillBasicInfo succeeded,
    // which needs an atom.
    for (const auto& child : getAtom()->getChildAtoms()) {
        if (child->getTag() == kFilterTag) {
            // A fresh filter object wraps each filter child in turn; nothing is kept between
            // children.
            GxPersistFilter filter;
            filter.setAtom(child);
            filter.AddContentsToField(field);
        }
    }
}

// Layouts ---------------------------------------------------------------------------------

GxPersistLayout::GxPersistLayout() : PersistObject(kLayoutTag, std::string()) {}

GxPersistLayout::GxPersistLayout(std::shared_ptr<GxLayout> layout) : GxPersistLayout() {
    layout2persist(layout);
}

GxPersistLayout::~GxPersistLayout() = default;

void GxPersistLayout::layout2persist(const std::shared_ptr<GxLayout>& layout) {
    if (!layout) {
        QEL_REPORT();
        return;
    }
    setAttribute("name", layout->GetName());
    // Parked fields are written before horizontal ones, but reading does not rely on this order.
    for (const auto& field : *layout->GetParkingFields()) {
        addObject(std::make_shared<GxPersistField>(field));
    }
    // The horizontal array is iterated only when the layout holds one; the parking array is
    // dereferenced directly.
    if (const GxFieldArray& horizontal = layout->GetHorizontalFields()) {
        for (const auto& field : *horizontal) {
            addObject(std::make_shared<GxPersistField>(field));
        }
    }
}

std::shared_ptr<GxLayout> GxPersistLayout::GetLayout() const {
    return persist2layout();
}

std::shared_ptr<GxLayout> GxPersistLayout::persist2layout() const {
    // "Default" names the layout when the object has no atom to read from.
    std::string name = "Default";
    if (getAtom()) {
        getAtom()->findAttribute("name", name);
    }
    // A layout is returned even when no field could be rebuilt, so Read yields an empty layout
    // rather than null for a layout object without usable fields.
    auto layout = std::make_shared<GxLayout>(name, nullptr);
    fillFields(layout);
    return layout;
}

void GxPersistLayout::fillFields(const std::shared_ptr<GxLayout>& layout) const {
    if (!getAtom()) {
        return;
    }
    // Parked fields go in first, so that every horizontal field finds its parent whatever
    // the order of the elements.
    std::vector<std::shared_ptr<GxField>> horizontal;
    // Parked fields are gathered in a local vector and handed to the layout in one copy below.
    auto parking = std::make_shared<GxFieldVector>();
    for (const auto& child : getAtom()->getChildAtoms()) {
        if (child->getTag() != kFieldTag) {
            continue;
        }
        GxPersistField object;
        object.setAtom(child);
        // A field that fails to rebuild is dropped here; persist2field has already reported it.
        if (const std::shared_ptr<GxField> field = object.GetField()) {
            if (field->GetPos() == GxField::Parking) {
                addFieldToLayout(field, layout, parking);
            } else {
                // Horizontal fields are held back until the parking array is in the layout.
                horizontal.push_back(field);
            }
        }
    }
    if (!parking->empty()) {
        // Only a non-empty parking set replaces the layout's parking array; otherwise the array
        // the layout was built with stays.
        GxLayout::CopyFieldArray(parking, layout->GetParkingFields());
    }
    for (const auto& field : horizontal) {
        // Example: elements H1, P1, H2 put P1 into the parking array first, then append H1 and H2
        // in document order.
        addFieldToLayout(field, layout, parking);
    }
    // Each field's order is its place in its array, whatever order the document stored: an
    // order out of step would make the field read the wrong level of the grouping.
    GxLayout::Reorder(layout->GetHorizontalFields());
    if (!parking->empty()) {
        GxLayout::Reorder(layout->GetParkingFields());
    }
}

void GxPersistLayout::addFieldToLayout(const std::shared_ptr<GxField>& field,
                                       const std::shared_ptr<GxLayout>& layout,
                                       const GxFieldArray& parking) const {
    // Every field is tied to the layout, parked or not; only horizontal fields become the layout's
    // parent field and join its horizontal array.
    field->SetLayout(layout);
    if (field->GetPos() == GxField::Parking) {
        parking->push_back(field);
        return;
    }
    layout->SetParent(field);
    layout->GetHorizontalFields()->push_back(field);
}

// The document ----------------------------------------------------------------------------

GxPersistLayoutDoc::GxPersistLayoutDoc() : PersistCollection("gxLayoutDoc") {}

GxPersistLayoutDoc::~GxPersistLayoutDoc() = default;

void GxPersistLayoutDoc::Write(std::shared_ptr<GxLayout> layout, const std::string& path) {
    if (!layout) {
        QEL_REPORT();
        return;
    }
    // The filter map is filled before the layout object is built, because that object's
    // constructor writes every field and its filter at once.
    GxPersistFilter::FillFilterIDMap(layout);
    const auto object = std::make_shared<GxPersistLayout>(layout);
    addObject(object);
    // The layout object leaves the document again even when the file cannot be written, so
    // that the next write holds one layout only.
    struct Remove {
        GxPersistLayoutDoc& document;                    // the document written
        // A reference to the local object is enough: it was declared before remove, so it is
        // destroyed after remove's destructor runs.
        const std::shared_ptr<GxPersistLayout>& object;  // the layout object to take out
        ~Remove() {
            document.removeObject(object);
            GxPersistFilter::ClearFilterIDMap();
        }
    } remove{*this, object};
    // Any exception from persist still runs Remove's destructor during unwinding.
    persist("gxLayoutDoc", path);
}

std::shared_ptr<GxLayout> GxPersistLayoutDoc::Read(const std::string& path) {
    readObjects(path);
    return parseLayout();
}

std::shared_ptr<GxLayout> GxPersistLayoutDoc::parseLayout() {
    GxPersistLayout object;
    // Without a layout object in the read document the result is null.
    if (!getObject(object)) {
        return nullptr;
    }
    // The first pass rebuilds the layout and fills the filter map from it; the second clears both
    // the read objects and the map.
    std::shared_ptr<GxLayout> layout = doFirstPass(object);
    return doSecondPass(object, layout);
}

std::shared_ptr<GxLayout> GxPersistLayoutDoc::doFirstPass(const GxPersistLayout& object) {
    std::shared_ptr<GxLayout> layout = object.GetLayout();
    GxPersistFilter::FillFilterIDMap(layout);
    return layout;
}

std::shared_ptr<GxLayout> GxPersistLayoutDoc::doSecondPass(GxPersistLayout& object,
                                                           std::shared_ptr<GxLayout> layout) {
    // The layout objects read are taken out of the document and the filter map cleared, so a later
    // Read or Write starts without them.
    removeObjectType(object);
    GxPersistFilter::ClearFilterIDMap();
    return layout;
}

}  // namespace Diredoz
