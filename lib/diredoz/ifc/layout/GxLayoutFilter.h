// Hidden pins across saving and restoring: a layout's hidden pins are written by qualified
// name, and the names are resolved back to live pins through a process-wide name map.
#pragma once

#include "diredoz/diredoz_export.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

namespace Diredoz {

class GxLayout;
class GxPin;
class GxPinSet;

/// Short-lived helper bound to one layout: its save writes the pins hidden on each axis, its
/// load reads the pins a text names, and HideReadPins then hides them on the layout.
class DIREDOZ_EXPORT GxLayoutFilter {
public:
    GxLayoutFilter();
    virtual ~GxLayoutFilter();

    void SetLayout(std::shared_ptr<GxLayout> layout);
    /// Hides on the layout the pins the last load read: the left ones, then the top ones.
    void HideReadPins();

private:
    friend class boost::serialization::access;
    /// A new set of the enabled pins (in pin-set order, shared by both axes) that are not in
    /// visible.
    std::shared_ptr<GxPinSet> GetHiddenPins(const std::vector<std::shared_ptr<GxPin>>& enabled,
                                            const std::shared_ptr<GxPinSet>& visible) const;
    /// The layout's enabled pins in pin-set order; none without a layout.
    std::vector<std::shared_ptr<GxPin>> GetEnabledPins() const;
    /// Writes "left" and "top": the hidden pins of each axis.
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /// Reads "left" and "top" into the read pins; hides nothing yet.
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    std::shared_ptr<GxLayout> layout_;    // the layout whose pins are written or hidden
    std::shared_ptr<GxPinSet> readLeft_;  // left pins named by the text read, to be hidden
    std::shared_ptr<GxPinSet> readTop_;   // top pins named by the text read, to be hidden
};

/// The process-wide map from a pin's qualified name to the grid pin, through which the names
/// of a hidden-pin text are resolved. A layout refills it before it reads such a text.
///
/// A refill only records the pins and their names; the ordered map is built when one of the
/// map operations first needs it, so that resolving a few names among many pins stays cheap.
class DIREDOZ_EXPORT GxPinNameMap {
public:
    using Map = std::map<std::string, std::shared_ptr<GxPin>>;
    using key_type = Map::key_type;
    using mapped_type = Map::mapped_type;
    using value_type = Map::value_type;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    GxPinNameMap();
    ~GxPinNameMap();
    GxPinNameMap(const GxPinNameMap&) = delete;
    GxPinNameMap& operator=(const GxPinNameMap&) = delete;

    /// The one map, made empty on the first call.
    static std::shared_ptr<GxPinNameMap> GetMap();

    /// Makes the map hold exactly the pins of the range (shared pointers to grid pins), each
    /// under its qualified name; of two pins with one name the later in pin-set order is
    /// kept, whatever the order of the range. Empty pointers are skipped.
    template <typename It>
    void Fill(It first, It last) {
        Clear();
        for (; first != last; ++first) {
            Enter(*first);
        }
    }
    /// The pin of each name (empty where the map has none), in the order of the names.
    std::vector<std::shared_ptr<GxPin>> Resolve(const std::vector<std::string>& names) const;

    // The usual map operations.
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    iterator find(const std::string& name);
    const_iterator find(const std::string& name) const;
    std::size_t count(const std::string& name) const;
    std::size_t size() const;
    bool empty() const;
    void clear() { Clear(); }
    mapped_type& operator[](const std::string& name);
    std::pair<iterator, bool> insert(const value_type& entry);
    iterator erase(const_iterator it);
    std::size_t erase(const std::string& name);

private:
    /// A pin entered by a refill and not yet in the ordered map.
    struct Entered {
        std::size_t offset;          // where its name starts in names_
        std::size_t length;          // length of its name
        std::shared_ptr<GxPin> pin;  // the pin
    };

    void Clear();
    /// Records the pin under its qualified name.
    void Enter(const std::shared_ptr<GxPin>& pin);
    /// Builds the ordered map from the entered pins.
    void Settle() const;

    mutable Map map_;                       // the entries, once built
    mutable std::vector<Entered> entered_;  // pins of the last refill, not yet in map_
    mutable std::string names_;             // their names, one after another
};

}  // namespace Diredoz
