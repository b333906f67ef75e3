// The grid's view of one design pin: a weak reference to the pin, a snapshot of its names and
// bus data, and the view flags. Every other attribute is read live from the design pin.
// Also the pseudo-pin of a net without pins, and the visitor that takes the snapshot.
#pragma once

#include "diredoz/diredoz_export.h"
#include "diredoz/model/GxPinMembers.h"

#include "diredoz/vxmodel/VxPin.h"
#include "diredoz/vxmodel/VxPinTypes.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace Vxmodel {
class VxNetBase;
class VxInstance;
}  // namespace Vxmodel

namespace Diredoz {

using Vxmodel::VxBusRange;
using Vxmodel::VxDirection;
using Vxmodel::VxInstance;
using Vxmodel::VxNetBase;
using Vxmodel::VxPinBase;

/// One shared copy of a text that many pins hold (widths, range labels, instance names). The
/// copy lives in a process-wide table while some holder refers to it and is released with its
/// last holder, so renaming an instance again and again does not grow the table. Like the rest
/// of the grid, holders are made and dropped on one thread.
class DIREDOZ_EXPORT GxSharedText {
public:
    /// The empty text.
    GxSharedText() noexcept = default;
    explicit GxSharedText(std::string text);
    GxSharedText(const GxSharedText& other) noexcept;
    GxSharedText(GxSharedText&& other) noexcept;
    GxSharedText& operator=(const GxSharedText& other) noexcept;
    GxSharedText& operator=(GxSharedText&& other) noexcept;
    ~GxSharedText();

    const std::string& Get() const;
    /// Number of distinct texts held in the table (for tests and diagnostics).
    static std::size_t TableSize();

    /// An entry of the table: the text and how many holders refer to it.
    struct Entry;

private:
    void Release() noexcept;
    Entry* entry_ = nullptr;  // the shared copy; empty for the empty text
};

/// Takes the snapshot of a design pin's names and bus data that a grid pin shows.
class DIREDOZ_EXPORT PinDataVisitor : public Vxmodel::VxPinVisitor {
public:
    PinDataVisitor();
    /// Lets the pin (if any) accept the visitor at once.
    explicit PinDataVisitor(const std::shared_ptr<VxPinBase>& pin);
    ~PinDataVisitor() override;

    void Visit(Vxmodel::VxGroupPin* pin) override;
    void Visit(Vxmodel::VxBusIfcPin* pin) override;
    void Visit(Vxmodel::VxSlicePin* pin) override;
    using Vxmodel::VxPinVisitor::Visit;
    void Visit(Vxmodel::VxBusPinBase* pin) override;
    void Visit(Vxmodel::VxScalarPin* pin) override;

    const std::string& GetBaseName() const { return baseName_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetBusWidth() const { return busWidth_.Get(); }
    const std::string& GetSlice() const { return slice_.Get(); }
    const std::string& GetInstanceName() const { return instanceName_.Get(); }
    bool IsBIPin() const { return biPin_; }
    bool IsSlice() const { return sliceFlag_; }
    const VxBusRange& GetRange() const { return range_; }

private:
    void SetInstanceName(VxPinBase* pin);
    void SetGroupData(VxPinBase* pin);

    std::string baseName_;  // name without any bracket part
    std::string name_;      // name as the grid shows it
    // Widths, range labels and instance names are few and shared by many pins: each refers to
    // the one copy of its text.
    GxSharedText busWidth_;      // width as decimal text
    GxSharedText slice_;         // range label of a bus or slice, empty otherwise
    GxSharedText instanceName_;  // name of the pin's instance
    bool biPin_ = false;         // the pin is a bus interface
    bool sliceFlag_ = false;     // the pin is a slice
    VxBusRange range_;           // range of a bus or slice
};

/// One entry of the grid: the view of one design pin. Always owned by a shared pointer.
class DIREDOZ_EXPORT GxPin : public std::enable_shared_from_this<GxPin> {
public:
    /// An empty pin: no design pin, all texts empty.
    GxPin();
    /// The view of a design pin, with its snapshot taken at once.
    explicit GxPin(std::weak_ptr<VxPinBase> pin);
    virtual ~GxPin();
    GxPin(const GxPin&) = delete;
    GxPin& operator=(const GxPin&) = delete;

    virtual const std::string& GetName() const;
    /// Name of the pin's net, or "" when it has none.
    virtual std::string GetNetName() const;
    virtual const std::string& GetInstanceName() const;
    /// Text of the pin's direction; "" when the design pin is gone.
    virtual std::string GetDirectionName() const;
    virtual const std::string& GetBusWidth() const;
    virtual const std::string& GetSlice() const;
    /// "yes" or "no".
    virtual const std::string& GetAuto() const;
    /// Icon name of the design-rule finding: "Ok", "Info", "Info/Warning", "Warning", "Error".
    virtual std::string GetDrcIcon() const;
    /// Rule type of the finding ("Ok" when the record has none); "" without a record.
    virtual std::string GetDrcType() const;
    /// Rule order of the finding; "" without a record.
    virtual std::string GetDrcOrder() const;
    virtual bool IsTopLevel() const;
    virtual bool IsDriver() const;
    virtual bool IsGnd() const;
    virtual bool IsVcc() const;
    virtual bool IsBIMember() const;
    virtual bool IsBIPin() const;
    virtual bool IsSlice() const;
    /// True also when the design pin is gone.
    virtual bool IsExposed() const;
    virtual bool IsPad() const;
    virtual bool IsBus() const;
    /// Connected to a net, or left open on purpose.
    virtual bool IsConnected() const;
    virtual bool IsTiedOpen() const;
    virtual bool IsInverted() const;
    virtual bool IsTiedGnd() const;
    virtual bool IsTiedVcc() const;
    virtual bool IsTiedConstant() const;
    /// A constant's output, or a pin tied to a constant.
    virtual bool IsConstant() const;
    /// The tie-off value in upper-case hexadecimal ("0" when there is none). The text stays
    /// valid for the life of the process.
    virtual const std::string& GetConstantValue() const;
    virtual bool IsPartiallyConnected() const;
    virtual std::shared_ptr<VxNetBase> GetNet() const;
    /// Width in bits; 0 when the design pin is gone.
    virtual int GetSize() const;
    virtual const std::string& GetBaseName() const;
    /// "scalar" for a one-bit pin, else "vector".
    virtual const std::string& GetType() const;
    /// The design pin; a pin that is gone is reported and gives an empty pointer.
    virtual std::shared_ptr<VxPinBase> GetVxPin() const;

    /// Always empty: pins carry no comment.
    const std::string& GetComment() const;
    bool IsAuto() const { return auto_; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }
    /// Whether the grid shows the pin unless told otherwise: never for a hidden bus-interface
    /// member or a pin whose design pin is gone; otherwise when visible.
    bool IsEnabledByDefault() const;
    /// A small number that no other live grid pin has, given at construction and handed out
    /// again after the pin is destroyed, so that the numbers stay below the most pins that
    /// lived at once. Private maps index arrays by it. Single-threaded, as the grid is.
    std::uint32_t GetSlot() const { return slot_; }
    /// The slot its design pin had when this grid pin was made (Vxmodel::VxPinBase::GetSlot),
    /// or kNoSlot without a live design pin then.
    std::uint32_t GetDesignSlot() const { return designSlot_; }
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    /// Instance name, ":", then the base name (base true) or the name.
    std::string GetQualifiedName(bool base) const;
    /// Appends the qualified name to text, without a string of its own.
    void AppendQualifiedName(std::string& text, bool base) const;
    const VxBusRange& GetRange() const { return pinData_.GetRange(); }
    /// The design pin's order number; -1 when the design pin is gone.
    int GetOrder() const;
    /// The order as decimal text, or "n/a" for -1. The text stays valid for the life of the
    /// process.
    const std::string& GetOrderString() const;
    VxDirection GetDirection() const;
    bool IsConduit() const;
    bool HasNet() const;
    std::shared_ptr<VxInstance> GetInstance() const;
    std::shared_ptr<GxPin> GetSharedFromThis();
    /// Qualified name with the addresses of this pin and its design pin, for traces.
    std::string GetDebugID() const;
    /// Takes the snapshot of names, bus data and members again.
    void Reset();

    /// The members of the pin (taken again now): its slices, and with scalars true also its
    /// one-bit members, as a new set.
    std::shared_ptr<VxPinSet> GetMembers(bool scalars);
    /// Whether this pin could be connected to the other one (directionFree: any directions).
    bool IsCompatible(const std::shared_ptr<GxPin>& other, bool directionFree) const;
    /// Whether the other pin is a different pin on the same net as this one.
    bool IsLinked(const std::shared_ptr<GxPin>& other) const;

    /// Converts binary digits to upper-case hexadecimal, four digits a character from the
    /// right; an empty or unreadable value gives "0".
    static std::string GetHexValue(const std::string& bits);

private:
    /// Whether a design pin was given to this grid pin at all (alive or not).
    bool HadDesignPin() const;

    PinDataVisitor pinData_;                  // names and bus data of the design pin
    std::unique_ptr<MemberVisitor> members_;  // slices and bits; made by the first GetMembers
    bool auto_ = false;                       // read by IsAuto and GetAuto
    bool visible_ = true;                     // shown by the grid
    bool defaultEnabled_ = false;             // enabled even when not visible
    bool checked_ = false;                    // ticked by the user
    std::weak_ptr<VxPinBase> designPin_;      // the design pin, never owned
    std::uint32_t slot_;                      // see GetSlot
    std::uint32_t designSlot_ = kNoSlot;      // see GetDesignSlot
};

/// The pseudo-pin of a net that has no pin, so that such a net can still fill a row.
class DIREDOZ_EXPORT GxEmptyNetPin : public GxPin {
public:
    explicit GxEmptyNetPin(std::shared_ptr<VxNetBase> net);
    ~GxEmptyNetPin() override;

    std::string GetDirectionName() const override;
    std::string GetDrcIcon() const override;
    std::string GetDrcType() const override;
    std::string GetDrcOrder() const override;
    bool IsTopLevel() const override { return false; }
    bool IsDriver() const override { return false; }
    bool IsGnd() const override { return false; }
    bool IsVcc() const override { return false; }
    bool IsBIMember() const override { return false; }
    bool IsBIPin() const override { return false; }
    bool IsSlice() const override { return false; }
    bool IsExposed() const override { return false; }
    bool IsPad() const override { return false; }
    bool IsConnected() const override { return false; }
    std::shared_ptr<VxNetBase> GetNet() const override { return net_; }
    std::shared_ptr<VxPinBase> GetVxPin() const override;

private:
    std::shared_ptr<VxNetBase> net_;  // the net this pseudo-pin stands for
};

/// Writes "\t\t\t", the pin's debug identity and a line end; only a line end for no pin.
DIREDOZ_EXPORT std::ostream& operator<<(std::ostream& out, const std::shared_ptr<GxPin>& pin);

}  // namespace Diredoz
