// What a view reads of a field's buckets, and the operations it calls on them: the buckets in
// display order with their values, pins and shown pins, the collapse keys, sorting and the
// field's state. A read-only window over the filter: its containers stay inside the library.
#pragma once

#include "diredoz/diredoz_export.h"
#include "diredoz/layout/GxField.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Diredoz {

class GxFilter;
class GxFilterValue;
class GxPin;
class GxPinSet;

/// One bucket of a field: a value and the pins that carry it. It shares the bucket, so it
/// stays valid, but it follows the field only while the field still holds that bucket.
class DIREDOZ_EXPORT GxBucketView {
public:
    explicit GxBucketView(std::shared_ptr<const GxFilterValue> bucket);

    /// The value, as the first pin that made the bucket spelt it.
    const std::string& GetValue() const;
    /// The place in the field's display order (0, 1, 2, ...); -1 until the field numbers it.
    int GetOrder() const;
    /// Every pin of the value, shown or hidden, in pin order.
    const GxPinSet& GetPins() const;
    /// The shown pins of the value. While every pin is shown this is the set GetPins gives,
    /// so read it again after a change rather than keep the reference.
    const GxPinSet& GetShownPins() const;
    /// At least one pin shown.
    bool IsEnabled() const;
    /// Some, but not all, pins shown.
    bool IsPartlyEnabled() const;

private:
    std::shared_ptr<const GxFilterValue> bucket_;  // the filter's bucket, shared
};

/// How many of a field's pins are shown, for the field's header.
enum class GxFieldState {
    AllShown,     // every bucket shows all its pins (also without buckets)
    PartlyShown,  // some bucket shows only some of its pins, none shows none
    SomeHidden    // at least one bucket shows no pin
};

/// A field of a layout as a view reads and drives it.
class DIREDOZ_EXPORT GxFieldView {
public:
    /// The view of a field kind's buckets. A field without a filter of its own (a plain
    /// GxField) is reported and gives a view without buckets.
    explicit GxFieldView(std::shared_ptr<GxField> field);

    const std::shared_ptr<GxField>& GetField() const { return field_; }

    /// The buckets in display order.
    std::vector<GxBucketView> GetBuckets() const;
    std::size_t GetBucketCount() const;
    /// The bucket of the value under the field's comparison rule (letter case, say), if any.
    std::optional<GxBucketView> FindBucket(const std::string& value) const;
    /// The display order number of the value's bucket, as a pin's sort key takes it: a value
    /// without a bucket, or a bucket not numbered yet, is reported and gives -1.
    int GetBucketOrder(const std::string& value) const;

    /// The key of a bucket at one place of the nesting: the path of the values above it, a
    /// colon, and the value. An empty path makes the key that stands for the value everywhere.
    static std::string CollapseKey(const std::string& path, const std::string& value);
    /// Whether the bucket of the key is collapsed at its place or everywhere.
    bool IsCollapsed(const std::string& key) const;
    /// Collapses or expands one key; expanding also ends the value's collapse everywhere.
    void SetCollapsed(const std::string& key, bool collapsed);
    /// Collapses every bucket of the field under the path.
    void CollapseAll(const std::string& path);
    void ExpandAll();
    /// The collapsed keys, in key order.
    const std::set<std::string>& GetCollapsedKeys() const;

    bool IsSortAscending() const;
    /// Lays the buckets out in value order, ascending or descending, and numbers them.
    void Sort(bool ascending);
    void ToggleSort();
    GxFieldState GetState() const;

private:
    std::shared_ptr<GxField> field_;    // the field shown
    std::shared_ptr<GxFilter> filter_;  // its filter; empty for a plain field
};

}  // namespace Diredoz
