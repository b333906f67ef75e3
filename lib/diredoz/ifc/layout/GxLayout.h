// A layout: one arrangement of the connectivity grid, which fields group the rows and which
// the columns, bound to the grid model whose pins it shows.
#pragma once

#include "diredoz/diredoz_export.h"

#include <memory>
#include <string>

namespace Vxmodel {
class VxModel;
}

namespace Diredoz {

class DiRedoz;

/// One arrangement of the grid. Always owned by a shared pointer.
class DIREDOZ_EXPORT GxLayout : public std::enable_shared_from_this<GxLayout> {
public:
    GxLayout();
    GxLayout(std::string name, std::shared_ptr<DiRedoz> model);
    virtual ~GxLayout();

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    /// Binds the layout to a grid model (held weakly).
    void SetModel(std::shared_ptr<DiRedoz> model);
    /// The grid model; a model that is gone is reported and gives an empty pointer.
    std::shared_ptr<DiRedoz> GetDiRedoz() const;
    /// The design model behind the grid model, or empty without a grid model.
    std::shared_ptr<Vxmodel::VxModel> GetVxModel() const;

private:
    std::string name_;              // shown to the user; "I2I" and "Net" for the defaults
    std::weak_ptr<DiRedoz> model_;  // the grid model whose pins the layout shows
};

}  // namespace Diredoz
