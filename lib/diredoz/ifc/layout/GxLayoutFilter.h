// Hidden pins across saving and restoring: a layout's hidden pins are written by qualified
// name, and the names are resolved back to live pins through a process-wide name map.
#pragma once

#include "diredoz/diredoz_export.h"

#include <map>
#include <memory>
#include <string>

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
    /// A new set of the layout's enabled pins that are not in visible.
    std::shared_ptr<GxPinSet> GetHiddenPins(const std::shared_ptr<GxPinSet>& visible) const;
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
class DIREDOZ_EXPORT GxPinNameMap : public std::map<std::string, std::shared_ptr<GxPin>> {
public:
    /// The one map, made empty on the first call.
    static std::shared_ptr<GxPinNameMap> GetMap();
};

}  // namespace Diredoz
