// The fifteen filter kinds, one per field kind. They differ only in their row of one table
// (comparison rule, the text for "no value", how a descending sort treats its ends), so one
// template makes them all; the instance kind adds the design's top instance.
#pragma once

#include "diredoz/diredoz_export.h"
#include "filter/GxFilter.h"
#include "layout/GxField.h"
#include "layout/GxFieldKinds.h"

#include <memory>
#include <string>

namespace Vxmodel {
class VxInstance;
}

namespace Diredoz {

/// The filter of one field kind.
template <GxField::FieldType Kind>
class DIREDOZ_EXPORT GxFilterKind : public GxFilter {
public:
    /// An unattached filter, as archive loading makes it.
    GxFilterKind();
    explicit GxFilterKind(std::shared_ptr<GxField> field);
    /// The same field, ascending, nothing else.
    GxFilterKind(const GxFilterKind& other);
    GxFilterKind& operator=(const GxFilterKind& other);
    ~GxFilterKind() override;

    std::shared_ptr<GxFilter> Clone() override;
    void Sort(bool ascending) override;
    const std::string& GetEmptyValue() const override;
    std::shared_ptr<GxFieldSorter> GetFieldSorter() override;

private:
    friend class boost::serialization::access;
    /// Writes or reads the filter part.
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);
};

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
    /// The top-instance name the buckets are indexed by ("" for none): the rule's first value.
    /// Without buckets it follows the design's top instance at once.
    const std::string& GetIndexedTopName();

protected:
    /// Re-indexes the buckets when the design's top instance was renamed, or was found or lost,
    /// since they were indexed.
    void RefreshValueIndex() override;

private:
    friend class boost::serialization::access;
    /// Writes or reads the filter part (texts of version 0 hold an instance name after it,
    /// which is read and dropped).
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    void SetTopInstance(const std::shared_ptr<GxField>& field);

    std::weak_ptr<Vxmodel::VxInstance> topInstance_;  // the design's top instance, once found
    std::string indexedTopName_;  // top-instance name the value index was built with
};

/// GxNetFilter, GxPortFilter, ...: one name per kind (the Instance kind's is its own class).
#define DIREDOZ_FILTER_ALIAS(Kind) using Gx##Kind##Filter = GxFilterOf<GxField::Kind>::Type;
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_FILTER_ALIAS)
#undef DIREDOZ_FILTER_ALIAS

// Made once, in the library.
#define DIREDOZ_FILTER_MADE_ELSEWHERE(Kind) extern template class GxFilterKind<GxField::Kind>;
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_FILTER_MADE_ELSEWHERE)
#undef DIREDOZ_FILTER_MADE_ELSEWHERE

}  // namespace Diredoz
