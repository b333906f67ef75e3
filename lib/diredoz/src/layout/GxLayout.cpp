// The layout: its name and its binding to a grid model.
#include "layout/GxLayout.h"

#include "model/DiRedoz.h"

#include "QelAssert.h"
#include "VxModel.h"

namespace Diredoz {

namespace {
const char* const kSource = "lib/diredoz/src/layout/GxLayout";
}

GxLayout::GxLayout() = default;

GxLayout::GxLayout(std::string name, std::shared_ptr<DiRedoz> model)
    : name_(std::move(name)), model_(model) {}

GxLayout::~GxLayout() = default;

void GxLayout::SetModel(std::shared_ptr<DiRedoz> model) {
    model_ = model;
}

std::shared_ptr<DiRedoz> GxLayout::GetDiRedoz() const {
    std::shared_ptr<DiRedoz> model = model_.lock();
    if (!model) {
        QelDoAssertion(kSource, 881);
    }
    return model;
}

std::shared_ptr<Vxmodel::VxModel> GxLayout::GetVxModel() const {
    std::shared_ptr<DiRedoz> model = GetDiRedoz();
    return model ? model->GetVxModel() : std::shared_ptr<Vxmodel::VxModel>();
}

}  // namespace Diredoz
