// A layout: one arrangement of the connectivity grid. Which fields group the rows (the
// horizontal array) and which the columns (the top-instance arrays), the parked fields that are
// the catalogue of kinds, the editing rules that keep an array's net-row status, the default
// layouts, the flow of pins into the fields of both axes, copies, and the layout and hidden-pin
// texts that save and restore it.
#pragma once

#include "diredoz/diredoz_export.h"
#include "diredoz/layout/GxField.h"
#include "diredoz/model/GxPinSet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vxmodel {
class VxModel;
}

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

namespace Diredoz {

class DiRedoz;
class GxPinNameMap;

/// The fields of one axis or of the parking pool, in grouping order.
using GxFieldVector = std::vector<std::shared_ptr<GxField>>;
using GxFieldArray = std::shared_ptr<GxFieldVector>;
/// The top-instance arrays by instance name; the array under "" groups the top-axis pins.
using GxTopInstanceFieldMap = std::map<std::string, GxFieldArray>;

/// A new field of the kind, placed at pos in the layout (not numbered yet); empty for NoType or
/// an unknown kind.
DIREDOZ_EXPORT std::shared_ptr<GxField> MakeField(GxField::FieldType type, GxField::Position pos,
                                                  const std::shared_ptr<GxLayout>& layout);

/// One arrangement of the grid. Always owned by a shared pointer.
class DIREDOZ_EXPORT GxLayout : public std::enable_shared_from_this<GxLayout> {
public:
    /// Everything empty (used when a layout is read back). The horizontal array is empty and
    /// counts as absent for the layout text until a field joins it.
    GxLayout();
    /// An empty horizontal array, the name, and the grid model held weakly.
    GxLayout(std::string name, std::shared_ptr<DiRedoz> model);
    /// A structural copy of the other layout (see operator=); no top-instance map, no pins and
    /// no model.
    GxLayout(const GxLayout& other);
    /// Takes the other layout's name and clones of its parked and horizontal fields, each
    /// horizontal clone with this layout's parked field of its kind as parent. The top-instance
    /// map, the pin sets and the model stay as they are.
    GxLayout& operator=(const GxLayout& other);
    virtual ~GxLayout();

    // Names and arrays ---------------------------------------------------------------------

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    /// The horizontal array itself (the grid's rows).
    const GxFieldArray& GetHorizontalFields() const { return horizontal_; }
    /// The parking array itself: one parked field of each kind, made on first use.
    const GxFieldArray& GetParkingFields();
    /// The parking array (without making it) or the horizontal array; any other position is
    /// reported and gives a new empty array that belongs to nobody.
    GxFieldArray GetFieldBasedArray(GxField::Position pos) const;
    /// A new array: the parked fields, then the horizontal fields.
    GxFieldArray GetFields();
    /// A new array: the horizontal fields, then the fields of every top-instance array in
    /// name order.
    GxFieldArray GetAllFields();
    /// Whether the rows group by net first.
    bool IsNetView() const;

    // Queries over an array ----------------------------------------------------------------

    /// The first field of the kind in the array, or empty.
    static std::shared_ptr<GxField> GetFieldByType(GxField::FieldType type,
                                                   const GxFieldArray& array);
    /// Whether the first field that is not a design-rule icon or type field is a Net field.
    static bool IsNetRow(const GxFieldArray& array);
    /// Whether a Net field comes before any Instance field (layouts of the first version).
    static bool IsOldNetRow(const GxFieldArray& array);
    /// Lets every field of the array accept the visitor, in order.
    static void Accept(const GxFieldArray& array, GxFieldVisitor& visitor);
    /// A new array of the same field objects.
    static GxFieldArray CloneFieldArray(const GxFieldArray& array);
    /// Replaces the content of to by the fields of from (the same objects).
    static void CopyFieldArray(const GxFieldArray& from, const GxFieldArray& to);

    // Editing ------------------------------------------------------------------------------

    /// Inserts the field before index (appends for a negative index or one past the end) and
    /// renumbers. Ask CanAddField first.
    bool AddField(const std::shared_ptr<GxField>& field, const GxFieldArray& array, int index);
    /// Whether a field of the kind may join the array: not there yet, and the array keeps its
    /// net-row status.
    bool CanAddField(GxField::FieldType type, const GxFieldArray& array, int index);
    /// Appends a field to the horizontal array and makes the parked field of its kind its
    /// parent.
    void AddHorzField(const std::shared_ptr<GxField>& field);
    /// Whether the field may leave the array: never the last field, never the Instance field
    /// of a row that is not a net row, and the array keeps its net-row status.
    bool CanDeleteField(const std::shared_ptr<GxField>& field, const GxFieldArray& array);
    /// Deletes the field if allowed; answers whether it was deleted.
    bool DeleteField(const std::shared_ptr<GxField>& field, const GxFieldArray& array);
    /// Whether the field at from may move to to (0 to the size, the size meaning the end)
    /// without changing the array's net-row status.
    bool CanMoveField(const GxFieldArray& array, int from, int to);
    /// Moves the field if allowed, then renumbers.
    void MoveField(const GxFieldArray& array, unsigned from, unsigned to);
    /// Numbers the fields of the array 0, 1, 2, ... in order.
    static void Reorder(const GxFieldArray& array);
    /// Moves the field at from to index to, without renumbering.
    static void SwitchField(const GxFieldArray& array, unsigned from, unsigned to);
    /// Gives the field the parked field of its kind as parent.
    void SetParent(const std::shared_ptr<GxField>& field);

    // Default layouts, whole-layout operations ----------------------------------------------

    /// The instance-to-instance layout "I2I": [DrcType,] Instance, Port, Slice.
    static std::shared_ptr<GxLayout> GetDefaultInstanceLayout(std::shared_ptr<DiRedoz> model,
                                                              bool drc);
    /// The net layout "Net": [DrcType,] Net, Slice.
    static std::shared_ptr<GxLayout> GetDefaultNetLayout(std::shared_ptr<DiRedoz> model, bool drc);
    /// The top-instance map itself, made empty on first use.
    const std::shared_ptr<GxTopInstanceFieldMap>& GetTopInstanceFieldMap();
    /// The top-instance array of the name, made from the default on first use.
    GxFieldArray GetInstanceFields(const std::string& instance);
    /// A new default top-instance array: an Instance field for "", else a Port field bound
    /// to the instance.
    GxFieldArray GetDefaultInstanceArray(const std::string& instance);
    /// Sorts descending the filters of the parked and horizontal fields of the kind (every
    /// kind for NoType).
    void Sort(GxField::FieldType type);
    /// Renumbers the horizontal array and every top-instance array.
    void ReorderAll();
    /// Whether a field of the array from index start on has a collapsed bucket.
    static bool ContainsCollapsed(int start, const GxFieldArray& array);
    /// Expands every bucket of the fields of the array from index start on.
    static void ExpandAll(int start, const GxFieldArray& array);

    // Pin flow -----------------------------------------------------------------------------

    void AddLeftPins(const std::shared_ptr<GxPinSet>& pins);
    void RemoveLeftPins(const std::shared_ptr<GxPinSet>& pins);
    void ChangeLeftPins(const std::shared_ptr<GxPinSet>& pins);
    void ShowLeftPins(const std::shared_ptr<GxPinSet>& pins);
    void HideLeftPins(const std::shared_ptr<GxPinSet>& pins);
    void AddTopPins(const std::shared_ptr<GxPinSet>& pins);
    void RemoveTopPins(const std::shared_ptr<GxPinSet>& pins);
    void ChangeTopPins(const std::shared_ptr<GxPinSet>& pins);
    void ShowTopPins(const std::shared_ptr<GxPinSet>& pins);
    void HideTopPins(const std::shared_ptr<GxPinSet>& pins);

    /// Binds the layout to a grid model (held weakly).
    void SetModel(std::shared_ptr<DiRedoz> model);
    /// The grid model; a model that is gone is reported and gives an empty pointer.
    std::shared_ptr<DiRedoz> GetDiRedoz() const;
    /// Whether the layout is bound to a grid model that is still alive (nothing is reported).
    bool HasModel() const { return !model_.expired(); }
    /// The design model behind the grid model, or empty without a grid model.
    std::shared_ptr<Vxmodel::VxModel> GetVxModel() const;
    /// The pins shown on each axis (the sets themselves, made on first use).
    const std::shared_ptr<GxPinSet>& GetLeftPins();
    const std::shared_ptr<GxPinSet>& GetTopPins();
    /// A new set of the model's pins that are enabled by default, less the constant pins
    /// unless the rows group by net.
    std::shared_ptr<GxPinSet> GetEnabledPins();
    /// The given set itself in a net-row layout, else a new set without the constant pins.
    std::shared_ptr<GxPinSet> RemoveConstPins(const std::shared_ptr<GxPinSet>& pins);
    /// Shows again every enabled pin that is not shown on the axis.
    void ResetLeftPins();
    void ResetTopPins();

    /// Rebuilds what the layout keeps incrementally and compares: on each axis, every field's
    /// filter holds (GxFilter's own check) and its shown pins are exactly the axis set. Answers
    /// "" when all holds, else the first difference.
    std::string Check();

    /// Prints the array's fields and their buckets under the debug category "DIREDOZ".
    static void DumpFieldArray(const std::string& prefix, const GxFieldArray& array);

    // Copies, saving and restoring ---------------------------------------------------------

    /// A new layout made by the copy constructor.
    std::shared_ptr<GxLayout> Clone() const;
    /// A copy made through the layout text: what FromXML rebuilds from ToXML, bound to the
    /// same model and holding no pins.
    std::shared_ptr<GxLayout> Duplicate();
    /// Reload check: writes the layout text to path + "_0.xml" and the text of the layout
    /// rebuilt from it to path + "_1.xml", and reports when the two differ.
    void Test(const std::string& path);
    /// Print nothing; kept for callers that trace layouts.
    void Dump() const;
    void Dump(const std::string& title) const;

    /// The layout text: name, horizontal array and top-instance map, each field with its
    /// collapsed values. Empty (and reported) for a layout not owned by a shared pointer.
    std::string ToXML() const;
    /// A new layout read from a layout text and bound to the model. It holds no pins, drops the
    /// stored fields of unsupported kinds, and its top-instance arrays are the defaults for
    /// their names. A text that is not a layout text throws GxArchiveError; nothing is made.
    static std::shared_ptr<GxLayout> FromXML(std::shared_ptr<DiRedoz> model,
                                             const std::string& text);
    /// The hidden-pin text: by qualified name, the enabled pins missing from the left axis,
    /// then those missing from the top axis. Empty (and reported) for a layout not owned by a
    /// shared pointer.
    std::string GetFilterXML();
    /// Hides again the enabled pins a hidden-pin text names, on the left axis, then on the top
    /// axis, then, unless the rows group by net, the constant pins on both axes. The whole text
    /// is read and resolved before anything is hidden: a text that is not a hidden-pin text
    /// throws GxArchiveError and changes nothing.
    void HideUsingFilter(const std::string& text);
    /// Writes nothing; answers false.
    bool Save(const std::string& path) const;
    /// Reads nothing; answers an empty pointer.
    static std::shared_ptr<GxLayout> Load(const std::string& path);

private:
    /// Makes the process-wide name map hold exactly the given pins.
    static void SetPinNameMap(const std::shared_ptr<GxPinSet>& pins);
    /// Enters the pin under its qualified name, replacing a pin of the same name.
    static void AddPinToNameMap(const std::shared_ptr<GxPin>& pin,
                                const std::shared_ptr<GxPinNameMap>& map);
    /// With the self-check build option: checks the layout after a pin-flow call and reports
    /// the first difference.
    void SelfCheck();
    /// The pins of GetEnabledPins as a list in the set's order, without building a set.
    std::vector<std::shared_ptr<GxPin>> GetEnabledPinList();

    friend class GxLayoutFilter;

    friend class boost::serialization::access;
    /// Writes the name, the horizontal array and the top-instance map.
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /// Reads what save writes; converts the rows of version-1 texts and drops the fields of
    /// unsupported kinds.
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    static void RemoveField(const std::shared_ptr<GxField>& field, const GxFieldArray& array);
    static void AddArrayFields(const GxFieldArray& to, const GxFieldArray& from);
    using FieldOperation = void (GxField::*)(std::shared_ptr<GxPinSet>);
    /// Hands the batch to every field of the array, in order.
    static void TellFields(const GxFieldArray& array, FieldOperation operation,
                           const std::shared_ptr<GxPinSet>& pins);
    static void AddPins(const std::shared_ptr<GxPinSet>& pins, GxPinSet& axis,
                        const GxFieldArray& array);
    static void RemovePins(const std::shared_ptr<GxPinSet>& pins, GxPinSet& axis,
                           const GxFieldArray& array);
    static void ChangePins(const std::shared_ptr<GxPinSet>& pins, GxPinSet& axis,
                           const GxFieldArray& array);
    static void ShowPins(const std::shared_ptr<GxPinSet>& pins, GxPinSet& axis,
                         const GxFieldArray& array);
    static void HidePins(const std::shared_ptr<GxPinSet>& pins, GxPinSet& axis,
                         const GxFieldArray& array);

    GxFieldArray parking_;                              // one parked field per kind
    GxFieldArray horizontal_;                           // groups the rows; never empty pointer
    bool horizontalAbsent_ = false;                     // written as absent while empty
    std::string name_;                                  // "I2I" and "Net" for the defaults
    std::shared_ptr<GxTopInstanceFieldMap> topFields_;  // groups the columns
    std::shared_ptr<GxPinSet> leftPins_;                // pins shown on the rows
    std::shared_ptr<GxPinSet> topPins_;                 // pins shown on the columns
    std::weak_ptr<DiRedoz> model_;                      // the grid model whose pins are shown
};

}  // namespace Diredoz
