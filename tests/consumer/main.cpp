// Uses the installed library the way an editor would: a design, a grid pin, the module frame.
#include "Diredoz.h"
#include "VxModel.h"
#include "model/GxPin.h"

#include <cstring>
#include <iostream>

int main() {
    auto core = std::make_shared<VxengineCore>();
    auto model = Vxmodel::VxModel::Get(core);
    auto pin = model->AddBusPin(model->AddInstance("U1"), "data", Vxmodel::VxBusRange(7, 0),
                                Vxmodel::VxDirection::Output);
    auto gx = std::make_shared<Diredoz::GxPin>(pin);
    std::cout << gx->GetQualifiedName(false) << " " << gx->GetBusWidth() << '\n';
    const bool ok = gx->GetQualifiedName(false) == "U1:data[7:0]" && DiredozGetInitCount() >= 1 &&
                    std::strcmp(DiredozGetVersionInfo().moduleName, "diredoz") == 0;
    std::cout << (ok ? "consumer: ok" : "consumer: FAILED") << '\n';
    return ok ? 0 : 1;
}
