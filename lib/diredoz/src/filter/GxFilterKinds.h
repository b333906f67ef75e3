// The fifteen filter kinds, one per field kind. They differ only in their row of one table
// (comparison rule, the text for "no value", how a descending sort treats its ends), so one
// template makes them all; the instance kind adds the design's top instance.
#pragma once

#include "diredoz/diredoz_export.h"
#include "filter/GxFilter.h"
#include "layout/GxField.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Vxmodel {
class VxInstance;
}

namespace Diredoz {

/// Whether the kind is one of the design-rule kinds, which stored layouts never hold.
constexpr bool IsDrcKind(GxField::FieldType kind) {
    return kind == GxField::DrcIcon || kind == GxField::DrcType || kind == GxField::DrcOrder;
}

/// The filter of one field kind.
template <GxField::FieldType Kind>
class DIREDOZ_EXPORT GxFilterKind : public GxFilter {
public:
    /// An unattached filter, as archive loading makes it; the design-rule kinds have none.
    template <GxField::FieldType K = Kind, std::enable_if_t<!IsDrcKind(K), int> = 0>
    GxFilterKind() {}
    explicit GxFilterKind(std::shared_ptr<GxField> field);
    /// The same field, ascending, nothing else.
    GxFilterKind(const GxFilterKind& other);
    GxFilterKind& operator=(const GxFilterKind& other);
    ~GxFilterKind() override;

    std::shared_ptr<GxFilter> Clone() override;
    void Sort(bool ascending) override;
    const std::string& GetEmptyValue() const override;
    std::shared_ptr<GxFieldSorter> GetFieldSorter() override;
};

using GxNetFilter = GxFilterKind<GxField::Net>;
using GxPortFilter = GxFilterKind<GxField::Port>;
using GxDirectionFilter = GxFilterKind<GxField::Direction>;
using GxBusFilter = GxFilterKind<GxField::Bus>;
using GxAutoFilter = GxFilterKind<GxField::Auto>;
using GxCommentFilter = GxFilterKind<GxField::Comment>;
using GxOrderFilter = GxFilterKind<GxField::Order>;
using GxSliceFilter = GxFilterKind<GxField::Slice>;
using GxExportFilter = GxFilterKind<GxField::Export>;
using GxTypeFilter = GxFilterKind<GxField::Type>;
using GxConduitFilter = GxFilterKind<GxField::Conduit>;
using GxDrcIconFilter = GxFilterKind<GxField::DrcIcon>;
using GxDrcTypeFilter = GxFilterKind<GxField::DrcType>;
using GxDrcOrderFilter = GxFilterKind<GxField::DrcOrder>;

/// The instance kind: keeps the design's top instance first, in both directions.
class DIREDOZ_EXPORT GxInstanceFilter final : public GxFilterKind<GxField::Instance> {
public:
    GxInstanceFilter();
    explicit GxInstanceFilter(std::shared_ptr<GxField> field);
    /// The same field, ascending; the top instance is looked up again.
    GxInstanceFilter(const GxInstanceFilter& other);
    GxInstanceFilter& operator=(const GxInstanceFilter& other);
    ~GxInstanceFilter() override;

    std::shared_ptr<GxFilter> Clone() override;
    /// The instance rule, pointing back at this filter weakly.
    std::shared_ptr<GxFieldSorter> GetFieldSorter() override;

    /// The design's top instance, looked up through the field's layout when the one kept is
    /// gone; empty when there is none to be found.
    std::shared_ptr<Vxmodel::VxInstance> GetTopInstance();

private:
    void SetTopInstance(const std::shared_ptr<GxField>& field);

    std::weak_ptr<Vxmodel::VxInstance> topInstance_;  // the design's top instance, once found
};

// Made once, in the library.
#define DIREDOZ_FILTER_MADE_ELSEWHERE(Kind) extern template class GxFilterKind<GxField::Kind>;
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_FILTER_MADE_ELSEWHERE)
#undef DIREDOZ_FILTER_MADE_ELSEWHERE

}  // namespace Diredoz
