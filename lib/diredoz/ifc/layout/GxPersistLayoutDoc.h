// The layout document: a layout written as a persistence document (its name and, for every
// parked and horizontal field, the field's kind, order and position) and rebuilt from one.
#pragma once

#include "diredoz/diredoz_export.h"

#include "diredoz/layout/GxLayout.h"
#include "diredoz/persist/PersistObject.h"

#include <memory>
#include <string>
#include <utility>

namespace Diredoz {

class GxFilter;

/// The object of one field's filter, tag "gxFilter". It records nothing: a restored field
/// starts with a fresh filter.
class DIREDOZ_EXPORT GxPersistFilter : public PersistObject {
public:
    /// The object of one bucket's state, tag "valuePair". It carries nothing: the pair given
    /// is not kept.
    class DIREDOZ_EXPORT PersistFilterValue : public PersistObject {
    public:
        using ValuePair = std::pair<std::string, std::pair<int, bool>>;

        explicit PersistFilterValue(const ValuePair& pair);
        ~PersistFilterValue() override;

        /// An empty name with 0 and false.
        ValuePair GetFilterValuePair() const;
    };

    GxPersistFilter();
    explicit GxPersistFilter(std::shared_ptr<GxFilter> filter);
    ~GxPersistFilter() override;

    /// Gives the field what the object records of its filter: nothing.
    void AddContentsToField(std::shared_ptr<GxField> field) const;

    /// The filter numbers of a document being written or read; they are not kept, so every
    /// filter answers -1 and every number an empty filter.
    static void ClearFilterIDMap();
    static void FillFilterIDMap(std::shared_ptr<GxLayout> layout);
    static int GetIdOfFilter(std::shared_ptr<GxFilter> filter);
    static std::shared_ptr<GxFilter> GetFilterById(int id);
};

/// The object of one field, tag "gxField", with the attributes "type", "order" and "position"
/// and one "gxFilter" child.
class DIREDOZ_EXPORT GxPersistField : public PersistObject {
public:
    /// An object to be handed a read element.
    GxPersistField();
    explicit GxPersistField(std::shared_ptr<GxField> field);
    ~GxPersistField() override;

    /// A new field of the kind, position and order the read element gives, belonging to no
    /// layout yet; empty (and reported) for an element without them or with a kind or
    /// position that no field has.
    std::shared_ptr<GxField> GetField() const;

private:
    void field2persist(const std::shared_ptr<GxField>& field);
    std::shared_ptr<GxField> persist2field() const;
    /// Reads the kind, order and position; false when one is missing or not a number.
    bool fillBasicInfo(int& type, int& order, int& position) const;
    /// Hands the field what each "gxFilter" child records.
    void fillFilters(const std::shared_ptr<GxField>& field) const;
};

/// The object of one layout, tag "layout", with the attribute "name" and one "gxField" child
/// per parked field, then one per horizontal field.
class DIREDOZ_EXPORT GxPersistLayout : public PersistObject {
public:
    /// An object to be handed a read element.
    GxPersistLayout();
    explicit GxPersistLayout(std::shared_ptr<GxLayout> layout);
    ~GxPersistLayout() override;

    /// A new layout rebuilt from the read element: its name ("Default" when none is given),
    /// its parked fields (the default ones when the element gives none) and its horizontal
    /// fields, each horizontal field with the parked field of its kind as parent. Fields that
    /// cannot be rebuilt are skipped with a report. No model and no pins.
    std::shared_ptr<GxLayout> GetLayout() const;

private:
    void layout2persist(const std::shared_ptr<GxLayout>& layout);
    std::shared_ptr<GxLayout> persist2layout() const;
    /// Rebuilds every "gxField" child into the layout.
    void fillFields(const std::shared_ptr<GxLayout>& layout) const;
    /// Puts the field into the array of its position: parked fields into parking, horizontal
    /// ones into the layout's horizontal array.
    void addFieldToLayout(const std::shared_ptr<GxField>& field,
                          const std::shared_ptr<GxLayout>& layout,
                          const GxFieldArray& parking) const;
};

/// A layout document, root tag "gxLayoutDoc".
class DIREDOZ_EXPORT GxPersistLayoutDoc : public PersistCollection {
public:
    GxPersistLayoutDoc();
    ~GxPersistLayoutDoc() override;

    /// Writes the layout as a document file at path (throws PersistError when the file cannot
    /// be written). The document holds nothing of it afterwards.
    void Write(std::shared_ptr<GxLayout> layout, const std::string& path);
    /// The layout of the document file at path, or empty when the file holds no "layout"
    /// object. Throws PersistError for a file that is missing or not well-formed.
    std::shared_ptr<GxLayout> Read(const std::string& path);

private:
    std::shared_ptr<GxLayout> parseLayout();
    /// Rebuilds the layout of the read object and fills the filter numbers.
    std::shared_ptr<GxLayout> doFirstPass(const GxPersistLayout& object);
    /// Drops the read objects and the filter numbers; answers the layout.
    std::shared_ptr<GxLayout> doSecondPass(GxPersistLayout& object,
                                           std::shared_ptr<GxLayout> layout);
};

}  // namespace Diredoz
