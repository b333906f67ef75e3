// The filter kinds: the table of their differences, the template that reads it, and the top
// instance of the instance kind.
#include "filter/GxFilterKinds.h"

#include "layout/GxLayout.h"

#include "VxInstance.h"
#include "VxModel.h"

namespace Diredoz {

namespace {

/// What sets one filter kind apart.
struct FilterRow {
    GxField::FieldType kind;                         // the kind of the row
    GxFilterValueBag::RollDirection roll;            // the end a descending sort keeps
    const char* emptyValue;                          // the text for "no value"
    std::shared_ptr<GxFieldSorter> (*makeSorter)();  // makes the kind's comparison rule
};

template <typename Sorter>
std::shared_ptr<GxFieldSorter> Make() {
    return std::make_shared<Sorter>();
}

using Bag = GxFilterValueBag;
using K = GxField;

/// Indexed by FieldType. The instance rule needs its filter, so GxInstanceFilter makes it.
constexpr FilterRow kFilterRows[] = {
    {K::NoType, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Net, Bag::RollKeepLast, "(unconnected)", &Make<GxNetFieldSorter>},
    {K::Instance, Bag::RollKeepFirst, "", &Make<GxFieldSorter>},
    {K::Port, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Direction, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Bus, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Auto, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Comment, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Order, Bag::RollNone, "", &Make<GxOrderFieldSorter>},
    {K::Slice, Bag::RollNone, "(Scalar)", &Make<GxSliceFieldSorter>},
    {K::Export, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Type, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::Conduit, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::DrcIcon, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::DrcType, Bag::RollNone, "", &Make<GxFieldSorter>},
    {K::DrcOrder, Bag::RollNone, "", &Make<GxDrcOrderFieldSorter>},
};
static_assert(detail::IsIndexedByKind(kFilterRows), "one row per kind, in FieldType order");

const FilterRow& RowOf(GxField::FieldType kind) {
    return kFilterRows[kind];
}

}  // namespace

template <GxField::FieldType Kind>
GxFilterKind<Kind>::GxFilterKind() = default;

template <GxField::FieldType Kind>
GxFilterKind<Kind>::GxFilterKind(std::shared_ptr<GxField> field) : GxFilter(std::move(field)) {}

template <GxField::FieldType Kind>
GxFilterKind<Kind>::GxFilterKind(const GxFilterKind& other) : GxFilter(other) {}

template <GxField::FieldType Kind>
GxFilterKind<Kind>& GxFilterKind<Kind>::operator=(const GxFilterKind& other) {
    GxFilter::operator=(other);
    return *this;
}

template <GxField::FieldType Kind>
GxFilterKind<Kind>::~GxFilterKind() = default;

template <GxField::FieldType Kind>
std::shared_ptr<GxFilter> GxFilterKind<Kind>::Clone() {
    return std::make_shared<GxFilterKind>(*this);
}

template <GxField::FieldType Kind>
void GxFilterKind<Kind>::Sort(bool ascending) {
    SortWithRoll(ascending, RowOf(Kind).roll);
}

template <GxField::FieldType Kind>
const std::string& GxFilterKind<Kind>::GetEmptyValue() const {
    static const std::string empty(RowOf(Kind).emptyValue);
    return empty;
}

template <GxField::FieldType Kind>
std::shared_ptr<GxFieldSorter> GxFilterKind<Kind>::GetFieldSorter() {
    std::shared_ptr<GxFieldSorter>& sorter = SorterSlot();
    if (!sorter) {
        sorter = RowOf(Kind).makeSorter();
    }
    return sorter;
}

#define DIREDOZ_MAKE_FILTER(Kind) template class GxFilterKind<GxField::Kind>;
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_MAKE_FILTER)
#undef DIREDOZ_MAKE_FILTER

// The instance kind -------------------------------------------------------------------------

GxInstanceFilter::GxInstanceFilter() = default;

GxInstanceFilter::GxInstanceFilter(std::shared_ptr<GxField> field)
    : GxFilterKind(std::move(field)) {}

GxInstanceFilter::GxInstanceFilter(const GxInstanceFilter& other) : GxFilterKind(other) {}

GxInstanceFilter& GxInstanceFilter::operator=(const GxInstanceFilter& other) {
    if (this != &other) {
        GxFilterKind::operator=(other);
    }
    return *this;
}

GxInstanceFilter::~GxInstanceFilter() = default;

std::shared_ptr<GxFilter> GxInstanceFilter::Clone() {
    return std::make_shared<GxInstanceFilter>(*this);
}

std::shared_ptr<GxFieldSorter> GxInstanceFilter::GetFieldSorter() {
    std::shared_ptr<GxFieldSorter>& sorter = SorterSlot();
    if (!sorter) {
        // A filter not owned by a shared pointer gets a rule without a top instance.
        sorter = std::make_shared<GxInstanceFieldSorter>(
            std::static_pointer_cast<GxInstanceFilter>(weak_from_this().lock()));
    }
    return sorter;
}

const std::string& GxInstanceFilter::GetIndexedTopName() {
    if (!HasBuckets()) {
        RefreshValueIndex();
    }
    return indexedTopName_;
}

void GxInstanceFilter::RefreshValueIndex() {
    const std::shared_ptr<Vxmodel::VxInstance> top = GetTopInstance();
    const std::string live = top ? top->GetName() : std::string();
    if (live == indexedTopName_) {
        return;
    }
    // The rule compares with the indexed name, so the index stays sound until it is rebuilt
    // here under the new name.
    indexedTopName_ = live;
    RebuildValueIndex();
}

std::shared_ptr<Vxmodel::VxInstance> GxInstanceFilter::GetTopInstance() {
    std::shared_ptr<Vxmodel::VxInstance> top = topInstance_.lock();
    if (!top) {
        SetTopInstance(GetField());
        top = topInstance_.lock();
    }
    return top;
}

void GxInstanceFilter::SetTopInstance(const std::shared_ptr<GxField>& field) {
    const std::shared_ptr<GxLayout> layout = field ? field->GetLayout() : nullptr;
    // A layout without a model has no top instance; that is no fault of the layout's.
    const std::shared_ptr<Vxmodel::VxModel> model =
        layout && layout->HasModel() ? layout->GetVxModel() : nullptr;
    const std::shared_ptr<Vxmodel::IVxInstanceMgr> instances =
        model ? model->GetIInstanceMgr() : nullptr;
    topInstance_ = instances ? instances->GetTopInstance() : nullptr;
}

}  // namespace Diredoz
