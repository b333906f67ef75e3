// The fifteen field kinds. They differ only in their row of one table (display name, the pin
// getter they group by, whether a stored layout keeps them), so one template makes them all.
#pragma once

#include "diredoz/layout/GxField.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Diredoz {

template <GxField::FieldType Kind>
class GxFilterKind;
class GxInstanceFilter;

/// The filter class that buckets the pins of a field kind.
template <GxField::FieldType Kind>
struct GxFilterOf {
    using Type = GxFilterKind<Kind>;
};
template <>
struct GxFilterOf<GxField::Instance> {
    using Type = GxInstanceFilter;
};

/// One field kind. Its filter is made on first use and copied (cloned) by assignment.
template <GxField::FieldType Kind>
class DIREDOZ_EXPORT GxFieldKind final : public GxField {
public:
    using Filter = typename GxFilterOf<Kind>::Type;

    /// A field to be filled in from a stored layout: the kind's name, nothing else.
    GxFieldKind();
    /// A field of a layout, not numbered yet.
    GxFieldKind(Position pos, std::shared_ptr<GxLayout> layout);
    GxFieldKind(const GxFieldKind& other);
    /// The base assignment, then a clone of the other field's filter.
    GxFieldKind& operator=(const GxFieldKind& other);
    ~GxFieldKind() override;

    std::shared_ptr<GxField> Clone() const override;
    void Accept(GxFieldVisitor& visitor) override;
    std::shared_ptr<GxFilter> MakeFilter() override;
    std::string GetPinValue(const std::shared_ptr<GxPin>& pin) const override;
    std::string GetDisplayValue(const std::shared_ptr<GxPin>& pin) const override;
    /// The name member; the Direction kind always answers its own display name.
    const std::string& GetName() const override;
    bool IsSupported() const override;

    /// Only the Comment kind has this query.
    template <GxField::FieldType K = Kind, std::enable_if_t<K == GxField::Comment, int> = 0>
    bool IsCommentField() const {
        return true;
    }
    /// Only the Order kind has this query.
    template <GxField::FieldType K = Kind, std::enable_if_t<K == GxField::Order, int> = 0>
    bool IsOrderField() const {
        return true;
    }

private:
    friend class boost::serialization::access;
    /// Writes or reads the base part, then the filter.
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    std::shared_ptr<Filter> filter_;  // the field's own filter, made on first use
};

// Made once, in the library.
#define DIREDOZ_FIELD_MADE_ELSEWHERE(Kind) extern template class GxFieldKind<GxField::Kind>;
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_FIELD_MADE_ELSEWHERE)
#undef DIREDOZ_FIELD_MADE_ELSEWHERE

}  // namespace Diredoz
