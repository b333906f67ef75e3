// The read side of a field's buckets: thin calls into the filter and its bag.
#include "layout/GxFieldView.h"

#include "filter/GxFilter.h"
#include "filter/GxFilterValue.h"
#include "filter/GxFilterValueBag.h"
#include "model/GxPinSet.h"

#include "QelAssert.h"

namespace Diredoz {

namespace {
// An empty set that lives as long as the program, so GetCollapsedKeys can return a reference even
// when there is no filter.
const std::set<std::string> kNoKeys;
}  // namespace

// GxBucketView -----------------------------------------------------------------------------

GxBucketView::GxBucketView(std::shared_ptr<const GxFilterValue> bucket)
    : bucket_(std::move(bucket)) {}

const std::string& GxBucketView::GetValue() const {
    return bucket_->GetName();
}

int GxBucketView::GetOrder() const {
    return bucket_->GetOrder();
}

// GetPins dereferences the bucket's reference set, and GetShownPins dereferences its show set.
// Each returns a reference into the bucket, not a copy.
const GxPinSet& GxBucketView::GetPins() const {
    return *bucket_->GetRefPins();
}

const GxPinSet& GxBucketView::GetShownPins() const {
    return *bucket_->GetShowPins();
}

bool GxBucketView::IsEnabled() const {
    return bucket_->IsEnabled();
}

bool GxBucketView::IsPartlyEnabled() const {
    return bucket_->IsPartialEnabled();
}

// GxFieldView ------------------------------------------------------------------------------

GxFieldView::GxFieldView(std::shared_ptr<GxField> field) : field_(std::move(field)) {
    // A null field leaves filter_ null. Every other method then answers as for an empty field: no
    // buckets, a count of 0, an order of -1, nothing collapsed, ascending, and AllShown.
    if (!field_) {
        QEL_REPORT();
        return;
    }
    // The filter is taken once, here. Because a field kind caches its filter, this is the same
    // object later pin batches reach.
    filter_ = field_->GetFilter();
}

std::vector<GxBucketView> GxFieldView::GetBuckets() const {
    std::vector<GxBucketView> buckets;
    if (!filter_) {
        return buckets;
    }
    // Iterating by order yields the buckets in the order they are displayed, not in name order.
    const std::shared_ptr<GxFilterValueBag> bag = filter_->GetValueMap();
    buckets.reserve(bag->size());
    for (auto it = bag->begin_by_order(); it != bag->end_by_order(); ++it) {
        buckets.emplace_back(*it);
    }
    return buckets;
}

std::size_t GxFieldView::GetBucketCount() const {
    return filter_ ? filter_->GetValueMap()->size() : 0;
}

std::optional<GxBucketView> GxFieldView::FindBucket(const std::string& value) const {
    if (filter_) {
        if (std::shared_ptr<GxFilterValue> bucket = filter_->GetValueMap()->GetFV(value)) {
            return GxBucketView(std::move(bucket));
        }
    }
    return std::nullopt;
}

int GxFieldView::GetBucketOrder(const std::string& value) const {
    if (!filter_) {
        return -1;
    }
    filter_->GetValueMap();  // a field that never saw a pin has no buckets yet
    return filter_->GetSortOrder(value);
}

// For example, path "A/B" and value "x" give "A/B:x"; at the first level the path is "" and the
// key is ":x".
std::string GxFieldView::CollapseKey(const std::string& path, const std::string& value) {
    return path + ":" + value;
}

bool GxFieldView::IsCollapsed(const std::string& key) const {
    return filter_ && filter_->IsCollapsed(key);
}

void GxFieldView::SetCollapsed(const std::string& key, bool collapsed) {
    if (filter_) {
        filter_->SetCollapsed(key, collapsed);
    }
}

void GxFieldView::CollapseAll(const std::string& path) {
    if (filter_) {
        filter_->CollapseAll(path);
    }
}

void GxFieldView::ExpandAll() {
    if (filter_) {
        filter_->ExpandAll();
    }
}

const std::set<std::string>& GxFieldView::GetCollapsedKeys() const {
    return filter_ ? filter_->GetCollapsed() : kNoKeys;
}

bool GxFieldView::IsSortAscending() const {
    // With no filter, the sort counts as ascending.
    return !filter_ || filter_->IsSortAscending();
}

void GxFieldView::Sort(bool ascending) {
    if (filter_) {
        filter_->Sort(ascending);
    }
}

void GxFieldView::ToggleSort() {
    if (filter_) {
        filter_->ToggleSort();
    }
}

GxFieldState GxFieldView::GetState() const {
    if (!filter_) {
        return GxFieldState::AllShown;
    }
    // Any state other than all shown or partly shown maps to SomeHidden.
    switch (filter_->GetFilterState()) {
    case GxFilter::StateAllShown:
        return GxFieldState::AllShown;
    case GxFilter::StatePartlyShown:
        return GxFieldState::PartlyShown;
    default:
        return GxFieldState::SomeHidden;
    }
}

}  // namespace Diredoz
