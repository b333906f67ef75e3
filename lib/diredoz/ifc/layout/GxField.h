// A field: one grouping level of the grid. It names the value under which each pin is grouped
// on its level and hands the pins of its axis to the filter that buckets them by that value.
#pragma once

#include "diredoz/diredoz_export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

namespace Diredoz {

/// The one list of the field kinds: expands X(Kind) once for each, in FieldType order. The
/// enum, the field and filter aliases, the visitor, the kinds' tables and the archive's class
/// keys all come from it; a kind is added here, at the end (the values are stored in saved
/// layouts), and the static_asserts below and beside each table say what else must follow.
// clang-format off
#define DIREDOZ_FOR_EACH_FIELD_KIND(X)                                                          \
    X(Net) X(Instance) X(Port) X(Direction) X(Bus) X(Auto) X(Comment) X(Order) X(Slice)         \
    X(Export) X(Type) X(Conduit) X(DrcIcon) X(DrcType) X(DrcOrder)
// clang-format on
/// The pieces the list makes of each kind inside GxField: its enumerator, and one for the count.
#define DIREDOZ_KIND_VALUE(Kind) Kind,
// Left bare: the count is the sum "0 +1 +1 ...", which parentheses around "+1" would break.
#define DIREDOZ_KIND_PLUS_ONE(Kind) +1  // NOLINT(bugprone-macro-parentheses)

class GxFieldVisitor;
class GxFilter;
class GxLayout;
class GxPin;
class GxPinSet;

/// The common base of the fifteen field kinds: identity, place in a layout and pin forwarding.
/// Always owned by a shared pointer.
class DIREDOZ_EXPORT GxField : public std::enable_shared_from_this<GxField> {
public:
    /// One value per field kind, 1, 2, ... in the order of the kind list; the values are
    /// stored in saved layouts.
    enum FieldType : std::int32_t { NoType = 0, DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_KIND_VALUE) };
    /// Number of field kinds (FieldType values other than NoType).
    static constexpr int kKindCount = 0 DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_KIND_PLUS_ONE);

    /// Where the field stands in its layout; stored in saved layouts. 0 means not placed yet.
    enum Position : std::int32_t { Parking = 1, Horizontal = 2, Vertical = 3, Top = 4 };

    /// A field waiting for its position, kind and order from a stored layout.
    GxField();
    explicit GxField(const std::string& name);
    /// A field of a layout, not numbered yet (order -1).
    GxField(const std::string& name, FieldType type, Position pos, std::shared_ptr<GxLayout> layout,
            const std::string& instance);
    GxField(const GxField& other);
    /// Copies name, position, kind, order, layout, parent and instance; neither the multiple
    /// flag nor a filter.
    GxField& operator=(const GxField& other);
    virtual ~GxField();

    /// A new field of the same kind, assigned from this one.
    virtual std::shared_ptr<GxField> Clone() const;
    /// Calls the visitor's operation for the field's kind.
    virtual void Accept(GxFieldVisitor& visitor);
    /// The field's own filter, made on the first call; empty for a plain field.
    virtual std::shared_ptr<GxFilter> MakeFilter();
    /// The value under which the pin is grouped on this level.
    virtual std::string GetPinValue(const std::shared_ptr<GxPin>& pin) const;
    /// The text shown for the pin on this level; the pin value unless a kind says otherwise.
    virtual std::string GetDisplayValue(const std::shared_ptr<GxPin>& pin) const;
    /// The display name ("Net", "Port Name", ...).
    virtual const std::string& GetName() const;
    /// False for the kinds that a stored layout drops from its rows.
    virtual bool IsSupported() const;
    /// Binds the field to a layout (held weakly).
    virtual void SetLayout(std::shared_ptr<GxLayout> layout);

    FieldType GetType() const { return type_; }
    Position GetPos() const { return pos_; }
    /// The field's index in its array; -1 until the layout numbers it.
    int GetOrder() const { return order_; }
    void SetOrder(int order) { order_ = order; }
    bool IsMultiple() const { return multiple_; }
    void SetMultiple(bool multiple) { multiple_ = multiple; }
    const std::string& GetInstanceName() const { return instance_; }
    void SetInstanceName(const std::string& instance) { instance_ = instance; }

    /// The parked field of the same kind, or empty.
    std::shared_ptr<GxField> GetParent() const { return parent_.lock(); }
    void SetParent(std::shared_ptr<GxField> parent) { parent_ = parent; }
    std::shared_ptr<GxLayout> GetLayout() const { return layout_.lock(); }

    /// The field's filter, pointed back at this field; empty (and reported) for a field
    /// without a filter of its own.
    std::shared_ptr<GxFilter> GetFilter();

    /// Hands a batch of pins to the filter.
    void AddPins(std::shared_ptr<GxPinSet> pins);
    void RemovePins(std::shared_ptr<GxPinSet> pins);
    void ChangePins(std::shared_ptr<GxPinSet> pins);
    void HidePins(std::shared_ptr<GxPinSet> pins);
    void ShowPins(std::shared_ptr<GxPinSet> pins);

    /// Prints the filter's buckets under the debug category "DIREDOZ".
    void Dump(const std::string& prefix);

private:
    friend class boost::serialization::access;
    /// Writes or reads the stored members: instance, position, kind and order (texts of
    /// version 1 hold a name first, which is read and dropped).
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    bool multiple_ = false;           // free flag for the grid's own use; never copied
    int order_ = -1;                  // index in the field's array
    std::string name_;                // display name
    std::string instance_;            // instance whose pins a top field groups, else empty
    Position pos_ = Position(0);      // array the field stands in
    FieldType type_ = NoType;         // the field's kind
    std::weak_ptr<GxField> parent_;   // parked field of the same kind, for a placed field
    std::weak_ptr<GxLayout> layout_;  // layout that shows the field
};

// The stored values of the kinds: a kind inserted into the list, or a reordered list, would
// read every saved layout with the wrong kinds.
static_assert(GxField::Net == 1 && GxField::Instance == 2 && GxField::Port == 3 &&
                  GxField::Direction == 4 && GxField::Bus == 5 && GxField::Auto == 6 &&
                  GxField::Comment == 7 && GxField::Order == 8 && GxField::Slice == 9 &&
                  GxField::Export == 10 && GxField::Type == 11 && GxField::Conduit == 12 &&
                  GxField::DrcIcon == 13 && GxField::DrcType == 14 && GxField::DrcOrder == 15,
              "the kind list must keep the stored value of every kind");
static_assert(GxField::kKindCount == GxField::DrcOrder, "the kinds are numbered 1 to the count");

template <GxField::FieldType Kind>
class GxFieldKind;

/// GxNetField, GxInstanceField, ...: one name per kind.
#define DIREDOZ_FIELD_ALIAS(Kind) using Gx##Kind##Field = GxFieldKind<GxField::Kind>;
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_FIELD_ALIAS)
#undef DIREDOZ_FIELD_ALIAS

/// The visitor's operations in the order of its virtual table, which compiled visitors depend
/// on; it holds every kind of the kind list once (checked below).
// clang-format off
#define DIREDOZ_FOR_EACH_VISITED_KIND(X)                                                        \
    X(DrcOrder) X(DrcType) X(DrcIcon) X(Conduit) X(Order) X(Export) X(Slice) X(Type)           \
    X(Comment) X(Port) X(Net) X(Instance) X(Direction) X(Bus) X(Auto)
// clang-format on

/// Double dispatch over the field kinds: a field's Accept calls the operation for its kind.
class DIREDOZ_EXPORT GxFieldVisitor {
public:
    virtual ~GxFieldVisitor();
#define DIREDOZ_VISIT_KIND(Kind) virtual void Visit(Gx##Kind##Field& field) = 0;
    DIREDOZ_FOR_EACH_VISITED_KIND(DIREDOZ_VISIT_KIND)
#undef DIREDOZ_VISIT_KIND
};

namespace detail {
/// Whether the kinds are each kind of the kind list exactly once.
template <std::size_t N>
constexpr bool IsEveryKindOnce(const GxField::FieldType (&kinds)[N]) {
    if (N != static_cast<std::size_t>(GxField::kKindCount)) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (kinds[i] <= GxField::NoType || kinds[i] > GxField::kKindCount) {
            return false;
        }
        for (std::size_t j = i + 1; j < N; ++j) {
            if (kinds[i] == kinds[j]) {
                return false;
            }
        }
    }
    return true;
}

/// Whether a table indexed by FieldType has one row per value, NoType included, each naming
/// the kind of its index.
template <typename Row, std::size_t N>
constexpr bool IsIndexedByKind(const Row (&rows)[N]) {
    if (N != static_cast<std::size_t>(GxField::kKindCount) + 1) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].kind != static_cast<GxField::FieldType>(i)) {
            return false;
        }
    }
    return true;
}

#define DIREDOZ_VISITED_KIND_VALUE(Kind) GxField::Kind,
constexpr GxField::FieldType kVisitedKinds[] = {
    DIREDOZ_FOR_EACH_VISITED_KIND(DIREDOZ_VISITED_KIND_VALUE)};
#undef DIREDOZ_VISITED_KIND_VALUE
static_assert(IsEveryKindOnce(kVisitedKinds), "the visitor must visit every kind once");
}  // namespace detail

}  // namespace Diredoz
