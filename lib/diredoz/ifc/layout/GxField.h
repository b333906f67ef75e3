// A field: one grouping level of the grid. It names the value under which each pin is grouped
// on its level and hands the pins of its axis to the filter that buckets them by that value.
#pragma once

#include "diredoz/diredoz_export.h"

#include <cstdint>
#include <memory>
#include <string>

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

namespace Diredoz {

class GxFieldVisitor;
class GxFilter;
class GxLayout;
class GxPin;
class GxPinSet;

/// The common base of the fifteen field kinds: identity, place in a layout and pin forwarding.
/// Always owned by a shared pointer.
class DIREDOZ_EXPORT GxField : public std::enable_shared_from_this<GxField> {
public:
    /// One value per field kind; the values are stored in saved layouts.
    enum FieldType : std::int32_t {
        NoType = 0,
        Net = 1,
        Instance = 2,
        Port = 3,
        Direction = 4,
        Bus = 5,
        Auto = 6,
        Comment = 7,
        Order = 8,
        Slice = 9,
        Export = 10,
        Type = 11,
        Conduit = 12,
        DrcIcon = 13,
        DrcType = 14,
        DrcOrder = 15
    };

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

/// Expands X(Kind) once for each of the fifteen field kinds, in FieldType order.
// clang-format off
#define DIREDOZ_FOR_EACH_FIELD_KIND(X)                                                          \
    X(Net) X(Instance) X(Port) X(Direction) X(Bus) X(Auto) X(Comment) X(Order) X(Slice)         \
    X(Export) X(Type) X(Conduit) X(DrcIcon) X(DrcType) X(DrcOrder)
// clang-format on

template <GxField::FieldType Kind>
class GxFieldKind;

using GxNetField = GxFieldKind<GxField::Net>;
using GxInstanceField = GxFieldKind<GxField::Instance>;
using GxPortField = GxFieldKind<GxField::Port>;
using GxDirectionField = GxFieldKind<GxField::Direction>;
using GxBusField = GxFieldKind<GxField::Bus>;
using GxAutoField = GxFieldKind<GxField::Auto>;
using GxCommentField = GxFieldKind<GxField::Comment>;
using GxOrderField = GxFieldKind<GxField::Order>;
using GxSliceField = GxFieldKind<GxField::Slice>;
using GxExportField = GxFieldKind<GxField::Export>;
using GxTypeField = GxFieldKind<GxField::Type>;
using GxConduitField = GxFieldKind<GxField::Conduit>;
using GxDrcIconField = GxFieldKind<GxField::DrcIcon>;
using GxDrcTypeField = GxFieldKind<GxField::DrcType>;
using GxDrcOrderField = GxFieldKind<GxField::DrcOrder>;

/// Double dispatch over the field kinds: a field's Accept calls the operation for its kind.
class DIREDOZ_EXPORT GxFieldVisitor {
public:
    virtual ~GxFieldVisitor();
    virtual void Visit(GxDrcOrderField& field) = 0;
    virtual void Visit(GxDrcTypeField& field) = 0;
    virtual void Visit(GxDrcIconField& field) = 0;
    virtual void Visit(GxConduitField& field) = 0;
    virtual void Visit(GxOrderField& field) = 0;
    virtual void Visit(GxExportField& field) = 0;
    virtual void Visit(GxSliceField& field) = 0;
    virtual void Visit(GxTypeField& field) = 0;
    virtual void Visit(GxCommentField& field) = 0;
    virtual void Visit(GxPortField& field) = 0;
    virtual void Visit(GxNetField& field) = 0;
    virtual void Visit(GxInstanceField& field) = 0;
    virtual void Visit(GxDirectionField& field) = 0;
    virtual void Visit(GxBusField& field) = 0;
    virtual void Visit(GxAutoField& field) = 0;
};

}  // namespace Diredoz
